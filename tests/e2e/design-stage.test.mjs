// The designer's stage, layer list, properties and builds in Chromium against the real program,
// driven with the real mouse and keys; the built clips checked with ffprobe and decoded frames.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { designerBundle, openWithDesign } from './lib/designer.mjs';
import { withApp } from './lib/inpage.mjs';
import { loadedLimit, until } from './lib/wait.mjs';

const stored = async (page) => JSON.parse(await page.evaluate(() => localStorage.getItem('mosaicor.design')));

// Waits until the stored design passes the check (the autosave follows each edit within 300 ms).
function storedWhen(page, check, what) {
  return until(what, async () => {
    const doc = await stored(page).catch(() => null);
    return doc && check(doc) && doc;
  }, loadedLimit);
}

const rect = (more = {}) => ({ type: 'shape', shape: 'rect', x: 100, y: 20, w: 100, h: 40, fill: { type: 'solid', color: '#ffffff' }, ...more });
const design = (layers, more = {}) => ({ name: 'Stage', w: 1280, h: 80, bg: '#102030', layers, ...more });

async function open(page, url, doc) {
  await page.addInitScript(() => localStorage.setItem('mosaicor.dzoom', '"1"'));
  await openWithDesign(page, url, doc);
  await page.locator('#dInner').waitFor();
}

// The screen point of design point (x, y) at zoom 1.
async function at(page, x, y) {
  const box = await page.locator('#dInner').boundingBox();
  return [box.x + x, box.y + y];
}

async function dragBy(page, from, dx, dy) {
  const [x, y] = await at(page, ...from);
  await page.mouse.move(x, y);
  await page.mouse.down();
  for (let i = 1; i <= 5; i++) await page.mouse.move(x + (dx * i) / 5, y + (dy * i) / 5);
  await page.mouse.up();
}

function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', file]);
  return JSON.parse(String(r.stdout)).streams[0];
}

// RGB bytes of frame n of a clip (or of a picture).
function frameRGB(file, n = 0) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${n})`, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'],
    { maxBuffer: 1 << 26 });
  return r.stdout;
}

function pageRGB(rgba) {
  const out = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) [out[j], out[j + 1], out[j + 2]] = [rgba[i], rgba[i + 1], rgba[i + 2]];
  return out;
}

function meanDiff(a, b) {
  assert.equal(a.length, b.length);
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i] - b[i]);
  return sum / a.length;
}

// Waits for the build to hand its clip to the converter; returns the clip's path.
async function builtClip(page, fact) {
  await page.locator('.source-found .fact', { hasText: fact }).waitFor({ timeout: 120000 });
  return page.locator('#videoPath').inputValue();
}

describe('the designer stage and builds', { concurrency: true, timeout: 900000 }, () => {
  test('a drag near the centre snaps, not with Alt; a locked layer selects but does not move', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'stage drag', async (page) => {
      await open(page, url, design([rect({ lock: true, x: 900 }), rect()]));
      const centre = Math.round((1280 - 100) / 2);
      await dragBy(page, [150, 40], centre - 100 - 2, 0);
      await storedWhen(page, (d) => d.layers[1].x === centre && d.layers[1].y === 20, 'snapped to the centre');
      await page.keyboard.down('Alt');
      await dragBy(page, [centre + 50, 40], 3, 1);
      await page.keyboard.up('Alt');
      await storedWhen(page, (d) => d.layers[1].x === centre + 3 && d.layers[1].y === 21, 'placed freely with Alt');
      await dragBy(page, [950, 40], 60, 0);
      await page.keyboard.press('ArrowRight');
      assert.equal(await page.locator('#dPropsTitle').textContent(), 'Rectangle');
      assert.equal(await page.locator('.d-row.selected .d-name').textContent(), 'Rectangle');
      await page.locator('#dProps [data-key="y"]').waitFor();
      const doc = await stored(page);
      assert.equal(doc.layers[0].x, 900, 'the locked layer stays');
    })));

  test('Ctrl+C and Ctrl+V copy 20 px right with a new id; Ctrl+Z goes back to the stored design', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'stage copy', async (page) => {
      await open(page, url, design([rect()]));
      const [x, y] = await at(page, 150, 40);
      await page.mouse.click(x, y);
      await page.keyboard.press('Control+C');
      await page.keyboard.press('Control+V');
      const doc = await storedWhen(page, (d) => d.layers.length === 2, 'pasted');
      assert.equal(doc.layers[1].x, 120);
      assert.notEqual(doc.layers[1].id, doc.layers[0].id);
      await page.keyboard.press('Control+Z');
      const back = await storedWhen(page, (d) => d.layers.length === 1, 'undone');
      assert.deepEqual(back.layers, [doc.layers[0]]);
    })));

  test('a line break adds the line spacing and keeps typing in the text; a typed width then ⧉ copies 10 px right', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'stage props', async (page) => {
      await open(page, url, design([rect(), { type: 'text', text: 'AB', font: 'DejaVu Sans', size: 30, x: 400, y: 10 }]));
      const text = page.locator('#dProps textarea[data-key="text"]');
      await text.click();
      await page.keyboard.press('End');
      assert.equal(await page.getByText('Line spacing (%)').count(), 0);
      await page.keyboard.press('Enter');
      await page.keyboard.type('CD');
      await page.getByText('Line spacing (%)').waitFor();
      assert.equal(await text.inputValue(), 'AB\nCD');
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.key), 'text');
      await page.locator('.d-row', { hasText: 'Rectangle' }).click();
      await typeInto(page.locator('#dProps input[data-key="w"]'), '150');
      await page.locator('.d-row', { hasText: 'Rectangle' }).getByTitle('Duplicate').click();
      const doc = await storedWhen(page, (d) => d.layers.length === 3, 'duplicated');
      assert.deepEqual([doc.layers[1].x, doc.layers[1].w, doc.layers[0].w], [110, 150, 150]);
      assert.equal(doc.layers[2].text, 'AB\nCD');
    })));

  test('a static build writes the clip and its picture, and the converter takes it "From the Designer"', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'still build', async (page) => {
      await open(page, url, undefined);
      await page.locator('#dBuild').click();
      const clip = await builtClip(page, 'From the Designer');
      const folder = path.join(dirs.docs, 'Lumastrider Designs', 'New design');
      assert.equal(clip, path.join(folder, 'New design.mov'));
      const s = probe(clip);
      assert.deepEqual([s.codec_name, s.width, s.height, s.r_frame_rate, s.nb_read_frames], ['png', 1280, 80, '50/1', '250']);
      const png = path.join(folder, 'New design.png');
      assert.ok(fs.readFileSync(png).includes('Lumastrider'), 'the picture carries its tag');
      await page.locator('#modes label', { hasText: 'Designer' }).click();
      const canvas = await page.evaluate(() => [...document.querySelector('#dStrip').getContext('2d').getImageData(0, 0, 1280, 80).data]);
      assert.ok(meanDiff(frameRGB(png), pageRGB(canvas)) < 0.5, 'the picture is the canvas');
    })));

  test('an animated 10 s build streams RGB H.264 of 500 frames whose frame 250 is the page\'s', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'animated build', async (page) => {
      const pulsing = design([rect({ anims: [{ type: 'pulse' }] }), rect({ x: 400, fill: { type: 'solid', color: '#ff0000' } })], { name: 'Pulse', loop: 10 });
      await open(page, url, pulsing);
      await page.locator('#dBuild', { hasText: 'Build animated ribbon' }).click({ noWaitAfter: true });
      const clip = await builtClip(page, 'Animated, from the Designer');
      assert.equal(path.basename(clip), 'Pulse_animated.mov');
      const s = probe(clip);
      assert.deepEqual([s.codec_name, s.width, s.height, s.nb_read_frames], ['h264', 1280, 80, '500']);
      assert.match(s.pix_fmt, /^(gbrp|rgb24|bgr0)$/);
      await page.locator('#modes label', { hasText: 'Designer' }).click();
      await page.addScriptTag({ content: await designerBundle() });
      const want = await page.evaluate((d) => {
        const doc = lsd.normalizeDoc(d);
        const strips = new lsd.LayerStrips();
        strips.paint(doc, 5, { frame: 250, frames: 500 });
        const [, ctx] = lsd.newPicture(1280, 80, true);
        lsd.drawTileFrame(ctx, doc, strips, 0, 0, 5);
        return [...ctx.getImageData(0, 0, 1280, 80).data];
      }, pulsing);
      assert.ok(meanDiff(frameRGB(clip, 250), pageRGB(want)) < 3, 'frame 250 matches the page');

    })));

  test('Stop during an animated build leaves no clip and no message', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'stopped build', async (page) => {
      await open(page, url, design([rect({ anims: [{ type: 'pulse' }] })], { name: 'Stopped', loop: 120 }));
      // The build keeps the page busy: nothing to wait for after the click but its progress.
      await page.locator('#dBuild').click({ noWaitAfter: true });
      // The first batch of frames painted and sent; at a load of two suites side by side that took
      // over two minutes.
      await page.locator('#dBuild', { hasText: /Building… \d+%/ }).waitFor({ timeout: 300000 });
      // The mouse itself: the page is busy painting frames, and a click's own wait for a still
      // button would sit between them for long.
      const stop = await page.locator('#dStop').boundingBox({ timeout: 120000 });
      await page.mouse.click(stop.x + stop.width / 2, stop.y + stop.height / 2);
      await page.locator('#dBuild', { hasText: 'Build animated ribbon' }).waitFor({ timeout: 120000 });
      assert.equal(await page.locator('#dStop').isHidden(), true);
      assert.equal(await page.locator('#banner').isHidden(), true, 'no message');
      const folder = path.join(dirs.docs, 'Lumastrider Designs', 'Stopped');
      // The cancelled clip's temporary file goes once its ffmpeg has ended.
      await until('the cancelled clip to go', () => fs.readdirSync(folder).every((f) => f.endsWith('.ribbon.json')), loadedLimit, 100);
    })));

  test('a 100 px tile with 100 moves in 10 s builds "_scroll" on the stream road instead of failing', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'fast scroll', async (page) => {
      await open(page, url, design([rect({ x: 0, w: 50 })], { name: 'Fast', w: 100, mode: 'scrolling', loop: 10, moves: 100 }));
      await page.locator('#dBuild').click({ noWaitAfter: true });
      const clip = await builtClip(page, 'Animated, from the Designer');
      assert.equal(path.basename(clip), 'Fast_scroll.mov');
      assert.equal(probe(clip).nb_read_frames, '500');
      assert.equal(await page.locator('#banner').isHidden(), true);
    })));
});
