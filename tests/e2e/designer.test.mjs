// The Designer section in Chromium against the real program: seeded designs drawn and probed
// pixel by pixel, the stored copy, Open…, Save file, undo and the storage limit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { describe, test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { designerBundle, openWithDesign } from './lib/designer.mjs';
import { withApp } from './lib/inpage.mjs';
import { makePNG } from './lib/png.mjs';

const green = `data:image/png;base64,${makePNG(4, 4, () => [0, 200, 0, 255]).toString('base64')}`;

// Reads pixel (x, y) of a canvas of the page as [r, g, b, a].
function pixelOf(page, selector, x, y) {
  return page.evaluate(([sel, x, y]) => [...document.querySelector(sel).getContext('2d').getImageData(x, y, 1, 1).data], [selector, x, y]);
}

function near(actual, want, tol = 6) {
  return actual.slice(0, want.length).every((v, i) => Math.abs(v - want[i]) <= tol);
}

async function expectPixel(page, x, y, want, what) {
  let got;
  const since = Date.now();
  while (!near(got = await pixelOf(page, '#dStrip', x, y), want)) {
    assert.ok(Date.now() - since < 10000, `${what}: pixel (${x}, ${y}) is ${got}, not ≈ ${want}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const stored = (page) => page.evaluate(() => localStorage.getItem('mosaicor.design'));

const rect = (x, w, fill, more = {}) => ({ type: 'shape', shape: 'rect', x, y: 10, w, h: 60, fill, ...more });
const probes = {
  name: 'Probes', w: 1280, h: 80, bg: '#808080',
  layers: [
    rect(10, 50, { type: 'solid', color: '#ff0000' }, { blend: 'multiply' }),
    { type: 'image', src: green, x: 100, y: 10, w: 60, h: 60 },
    rect(100, 60, { type: 'none' }, { shadow: { on: true, color: '#000000', blur: 4, x: 2, y: 2 } }),
    { type: 'shape', shape: 'ellipse', x: 200, y: 10, w: 80, h: 60, fill: { type: 'solid', color: '#ffffff' } },
    rect(300, 200, { type: 'linear', angle: 0, stops: [{ p: 0, c: '#000000' }, { p: 1, c: '#ffffff' }] }),
    { type: 'text', text: 'Hig', font: 'DejaVu Sans', size: 40, color: '#ffff00', x: 600, y: 12, shadow: { on: false }, outline: { on: false } },
  ],
};

describe('the designer in the page', { concurrency: true, timeout: 90000 }, () => {
  test('a seeded design is drawn: blend, a shadow round an empty shape, an ellipse, a gradient, a text inside its box', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer probes', async (page) => {
      await openWithDesign(page, url, probes);
      await expectPixel(page, 35, 40, [128, 0, 0], 'multiply red over grey');
      await expectPixel(page, 130, 40, [0, 200, 0], 'the logo through the empty shape');
      await expectPixel(page, 240, 40, [255, 255, 255], 'the ellipse centre');
      await expectPixel(page, 202, 12, [128, 128, 128], 'the ellipse corner');
      await expectPixel(page, 301, 40, [0, 0, 0], 'the gradient start');
      await expectPixel(page, 498, 40, [255, 255, 255], 'the gradient end');
      await page.addScriptTag({ content: await designerBundle() });
      const { box, outside, inside } = await page.evaluate((layer) => {
        const box = lsd.layerBox(lsd.normalizeDoc({ layers: [layer] }).layers[0]);
        const img = document.querySelector('#dStrip').getContext('2d').getImageData(560, 0, 200, 80).data;
        let outside = 0;
        let inside = 0;
        for (let y = 0; y < 80; y++) {
          for (let x = 560; x < 760; x++) {
            const o = (y * 200 + x - 560) * 4;
            if (Math.abs(img[o] - 128) + Math.abs(img[o + 1] - 128) + Math.abs(img[o + 2] - 128) < 6) continue;
            if (x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h) inside++;
            else outside++;
          }
        }
        return { box, outside, inside };
      }, probes.layers[5]);
      const empty = await page.evaluate(() => lsd.layerBox(lsd.normalizeDoc({ layers: [{ type: 'text', text: '' }] }).layers[0]));
      assert.ok(empty.w >= 1 && empty.h >= 1, `an empty text still has a box (${empty.w} × ${empty.h})`);
      assert.deepEqual(await page.evaluate(() => [lsd.hasFont('DejaVu Sans'), lsd.hasFont('No Such Family 7')]),
        [true, false], 'the engine is asked whether it has each font');
      assert.equal(outside, 0, `a text without shadow or outline stays inside its box ${JSON.stringify(box)}`);
      assert.ok(inside > 50, 'the text is drawn');
      assert.equal(await page.locator('#dSizeText').textContent(), `Tile 1280 × 80 px, background colour edge to edge · zoom ${
        Math.round(((await page.locator('#dStage').evaluate((s) => s.clientWidth)) - 40) / 1280 * 100)}%`);
      assert.equal(await page.locator('#dTimeBar').isHidden(), true, 'a still design has no time bar');
      assert.equal(await page.locator('#dBuild').textContent(), 'Build static ribbon');
    })));

  test('a layer across the strip border of a 20,000 px run is whole in both strips', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer strips', async (page) => {
      const run = {
        canvas: 'ribbons', w: 20000, h: 80, bg: '#0a1f44', ribbons: [{ w: 13408, h: 80 }, { w: 6592, h: 80 }],
        layers: [
          { type: 'shape', shape: 'ellipse', x: 8100, y: 5, w: 200, h: 70, fill: { type: 'radial', stops: [{ p: 0, c: '#ffd600' }, { p: 1, c: '#ff0000' }] },
            stroke: { on: true, color: '#ffffff', width: 3 }, tf: { rot: 20 } },
          { type: 'text', text: 'ACROSS', font: 'DejaVu Sans', size: 40, x: 8150, y: 15, color: '#ffffff', shadow: { on: true } },
        ],
      };
      await openWithDesign(page, url, run);
      assert.match(await page.locator('#dSizeText').textContent(), /^The whole run, 20,000 × 80 px · zoom \d+%$/);
      await page.addScriptTag({ content: await designerBundle() });
      const diff = await page.evaluate((stored) => {
        const doc = lsd.normalizeDoc(stored);
        const strips = new lsd.LayerStrips();
        strips.paint(doc, 0);
        const [one, ctx] = lsd.newPicture(400, 80);
        ctx.translate(-8000, 0);
        lsd.renderSpan(ctx, doc, 8000, 8400, 0);
        const whole = ctx.getImageData(0, 0, 400, 80).data;
        const [joined, j] = lsd.newPicture(400, 80);
        strips.copy(j, 8000, 400, 0, 0, 400, 80);
        const parts = j.getImageData(0, 0, 400, 80).data;
        let worst = 0;
        for (let i = 0; i < whole.length; i++) worst = Math.max(worst, Math.abs(whole[i] - parts[i]));
        return { strips: strips.strips.length, worst, lit: whole.some((v, i) => i % 4 === 0 && v > 200) };
      }, run);
      assert.deepEqual([diff.strips, diff.lit], [3, true]);

      // In a scrolling tile a layer that stays still keeps its place in every frame, one that
      // scrolls on its own goes its own way, and the rest moves with the design.
      const places = await page.evaluate(() => {
        const rect = (x, color, scroll) => ({ type: 'shape', shape: 'rect', x, y: 20, w: 40, h: 40, fill: { type: 'solid', color }, scroll });
        const doc = lsd.normalizeDoc({ w: 1280, h: 80, bg: '#000000', mode: 'scrolling', dir: 'left', moves: 3, loop: 30, layers: [
          rect(100, '#ffffff', { mode: 'still' }), rect(600, '#ff0000'), rect(900, '#00ff00', { mode: 'own', dir: 'right', moves: 1 }),
        ] });
        const strips = new lsd.LayerStrips();
        const [, ctx] = lsd.newPicture(1280, 80);
        return [0, 37, 500, 1234].map((f) => {
          strips.paint(doc, f / 50, { frame: f, frames: 1500 });
          const off = lsd.scrollOffset(doc, f, 1500);
          lsd.drawTileFrame(ctx, doc, strips, off.x, off.y, f / 50);
          const row = ctx.getImageData(0, 40, 1280, 1).data;
          const left = (r, g, b) => { for (let x = 0; x < 1280; x++) if (row[4 * x] === r && row[4 * x + 1] === g && row[4 * x + 2] === b && (x === 0 || row[4 * x - 4] !== r || row[4 * x - 3] !== g)) return x; return -1; };
          return [f, left(255, 255, 255), left(255, 0, 0), left(0, 255, 0)];
        });
      });
      for (const [f, still, withDesign, own] of places) {
        assert.equal(still, 100, `frame ${f}: the still layer`);
        assert.equal(withDesign, (600 - Math.round(f * 3 * 1280 / 1500) % 1280 + 1280) % 1280, `frame ${f}: the layer moving with the design`);
        assert.equal(own, (900 + Math.round(f * 1280 / 1500)) % 1280, `frame ${f}: the layer scrolling right on its own`);
      }
      assert.ok(diff.worst <= 2, `the strips differ from one-canvas drawing by up to ${diff.worst}`);
    })));

  test('the stored copy: loading writes nothing, an edit stores the design normalised, Save file and undo', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer storage', async (page) => {
      const legacy = { name: 'Old', w: 1280, h: 80, loop: 25, speed: 4, mode: 'scrolling', layers: [{ type: 'image', src: green, x: 20, y: 10, w: 60, h: 60, lock: true }] };
      await openWithDesign(page, url, legacy);
      assert.deepEqual(JSON.parse(await stored(page)), legacy, 'loading commits nothing');
      assert.equal(await page.locator('#dTimeBar').isVisible(), true, 'a scrolling design shows its time bar');
      assert.match(await page.locator('#dSpeedText').textContent(), /^256 px\/s at 80 px high · 6 tiles per 30 s clip/);
      await typeInto(page.locator('#dName'), 'Acme/Cup');
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).name === 'Acme/Cup');
      const doc = JSON.parse(await stored(page));
      assert.deepEqual([doc.loop, doc.moves, doc.seamless, 'speed' in doc, doc.layers[0].keep, doc.layers[0].lock], [30, 6, true, false, true, false]);

      const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#dSave').click()]);
      assert.equal(download.suggestedFilename(), 'Acme-Cup.ribbon.json');
      assert.equal(fs.readFileSync(await download.path(), 'utf8'), JSON.stringify(JSON.parse(await stored(page)), null, 1));

      // A new height rescales the design; undo puts it back.
      await typeInto(page.locator('#dHeight'), '40');
      await page.keyboard.press('Tab');
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).h === 40);
      assert.equal(JSON.parse(await stored(page)).layers[0].w, 30);
      await page.locator('#dUndo').click();
      assert.equal(await page.locator('#dHeight').inputValue(), '80');
      assert.equal(await page.locator('#dName').inputValue(), 'Old', 'the name rode with the height’s snapshot');
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).h === 80);
      assert.equal(JSON.parse(await stored(page)).layers[0].w, 60);
      assert.equal(await page.locator('#dRedo').isEnabled(), true);
      await page.keyboard.press('Control+Y');
      await page.waitForFunction(() => document.querySelector('#dHeight').value === '40');
      await page.keyboard.press('Control+Z');
      await page.waitForFunction(() => document.querySelector('#dHeight').value === '80');
      // A height outside its range is refused and the field shows the old one.
      await typeInto(page.locator('#dHeight'), '2000');
      await page.keyboard.press('Tab');
      await page.locator('#bannerText', { hasText: 'The height must be 8 to 1080 px.' }).waitFor();
      assert.equal(await page.locator('#dHeight').inputValue(), '80');
      await typeInto(page.locator('#dName'), 'Quick');
      await page.reload();
      await page.locator('#dBuild').waitFor();
      assert.equal(await page.locator('#dHeight').inputValue(), '80', 'the design comes back after a reload');
      assert.equal(await page.locator('#dName').inputValue(), 'Quick', 'an edit just before the page closes is kept');
    })));

  test('the time bar pauses, plays and scrubs a scrolling design; the build controls follow the mode', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer clock', async (page) => {
      const scroll = { name: 'Scroll', w: 1280, h: 80, bg: '#000000', mode: 'scrolling', dir: 'left', moves: 3, loop: 30,
        layers: [{ type: 'shape', shape: 'rect', x: 0, y: 0, w: 40, h: 80, fill: { type: 'solid', color: '#ffffff' } }] };
      await openWithDesign(page, url, scroll);
      const time = page.locator('#dTimeText');
      await page.waitForFunction(() => parseFloat(document.querySelector('#dTimeText').textContent) > 0.2, null, { timeout: 10000 });
      await page.locator('#dPlay').click();
      assert.equal(await page.locator('#dPlay').textContent(), '▶ Play');
      const paused = await time.textContent();
      assert.match(paused, /^\d+\.\d\d s of 30 s$/);
      await page.waitForTimeout(300);
      assert.equal(await time.textContent(), paused, 'a paused clock stays');
      // The strip shows the frame of the paused moment: the white bar has scrolled left by s px.
      const s = Math.round(Math.floor(parseFloat(paused) * 50 + 1e-6) * 3 * 1280 / 1500) % 1280;
      await expectPixel(page, (1280 - s + 20) % 1280, 40, [255, 255, 255], 'the bar at the paused frame');
      const box = await page.locator('#dScrub').boundingBox();
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => Math.abs(parseFloat(document.querySelector('#dTimeText').textContent) - 15) < 0.5);
      await page.locator('#dPlay').click();
      assert.equal(await page.locator('#dPlay').textContent(), '❚❚ Pause');
      await page.waitForFunction((t) => document.querySelector('#dTimeText').textContent !== t, await time.textContent());

      await page.locator('#dLoop').selectOption('60');
      assert.match(await page.locator('#dSpeedText').textContent(), /^128 px\/s at 80 px high · 6 tiles per 60 s clip/);
      await page.locator('#dSeamless').click();
      assert.match(await page.locator('#dSpeedText').textContent(), /so it jumps back at the end of each loop\. Tick Seamless loop to fix that\.$/);
      await page.locator('#dBuildAs').selectOption('static');
      assert.equal(await page.locator('#dBuild').textContent(), 'Build static ribbon');
      assert.deepEqual(await Promise.all(['#dDir', '#dLoop', '#dSpeed', '#dSeamless', '#dTimeBar'].map((id) => page.locator(id).isVisible())),
        [false, false, false, false, false]);
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).mode === 'static');
      const doc = JSON.parse(await stored(page));
      assert.deepEqual([doc.loop, doc.moves, doc.seamless], [60, 6, false]);
    })));

  test('Open… refuses what isn’t a design and keeps the design; a design too big for storage says so', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer open', async (page) => {
      await openWithDesign(page, url);
      assert.equal(await page.locator('#dName').inputValue(), 'New design');
      const open = async (name, text) => {
        const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.locator('#dOpen').click()]);
        await chooser.setFiles({ name, mimeType: 'application/json', buffer: Buffer.from(text) });
      };
      await open('x.json', '{"foo":1}');
      await page.locator('#bannerText', { hasText: 'Couldn’t open x.json: it isn’t a Lumastrider design' }).waitFor();
      assert.equal(await page.locator('#dName').inputValue(), 'New design');
      await open('broken.json', '{"layers": [');
      await page.locator('#bannerText', { hasText: /^Couldn’t open broken\.json: .+/ }).waitFor();

      const big = { name: 'Big logo', w: 1280, h: 80, layers: [{ type: 'image', x: 0, y: 0, w: 80, h: 80, src: 'data:image/png;base64,' + 'A'.repeat(6_000_000) }] };
      await open('big.ribbon.json', JSON.stringify(big));
      await page.locator('#dBuildNote', { hasText: 'This design is too big to keep in the app. Use Save file to keep it.' }).waitFor();
      assert.equal(await page.locator('#dName').inputValue(), 'Big logo');
      assert.equal(await page.locator('#banner').isHidden(), true, 'a design that opens clears the error');
    })));
});
