// The designer's music, timecode, markers, animations and effects in Chromium against the
// real program: tracks added through the file picker and played with the preview, beat
// flashes probed on paused frames, timecode and cue-list refusals.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { designerBundle, openWithDesign } from './lib/designer.mjs';
import { withApp } from './lib/inpage.mjs';
import { loadedLimit, until as waitUntil } from './lib/wait.mjs';

function ffmpeg(...args) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-y', ...args]);
  assert.equal(r.status, 0, String(r.stderr));
}

// An 8 s click track at 120 BPM: a short 1 kHz burst every half second.
function clickTrack(file) {
  ffmpeg('-f', 'lavfi', '-i', "aevalsrc='if(lt(mod(t,0.5),0.03),sin(2*PI*1000*t),0)':s=48000:d=8", '-ac', '2', file);
}

async function pickTrack(page, file) {
  const chooser = page.waitForEvent('filechooser');
  await page.locator('#dAddMusic').click();
  await (await chooser).setFiles(file);
}

// Waits until fn returns a truthy value, with the limit of a busy machine.
const until = (fn, what) => waitUntil(what, fn, loadedLimit, 100);

const rect = { type: 'shape', shape: 'rect', x: 100, y: 10, w: 200, h: 60, fill: { type: 'solid', color: '#404040' } };

describe('the designer in motion', { concurrency: true, timeout: 120000 }, () => {
  test('a click track is added, read at 120 BPM and played with the preview; a name with & and + plays too', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'designer music', async (page) => {
      const ranges = [];
      page.on('response', (r) => {
        const u = new URL(r.url());
        if (u.pathname === '/api/design/audio/file') ranges.push([r.status(), u.searchParams.get('path')]);
      });
      await openWithDesign(page, url, { name: 'Beat', w: 640, h: 80, layers: [{ ...rect, anims: [{ type: 'beatpulse' }] }] });
      const click = path.join(dirs.home, 'click.wav');
      clickTrack(click);
      await pickTrack(page, click);
      await page.locator('#dMusicName', { hasText: '♫ click.wav' }).waitFor();
      const facts = await page.locator('#dMusicFacts').textContent();
      const bpm = Number(/([\d.]+) BPM/.exec(facts)?.[1]);
      assert.ok(Math.abs(bpm - 120) < 2, `about 120 BPM: ${facts}`);
      assert.match(facts, /^0:08 · [\d.]+ BPM · \d+ beats$/);
      assert.equal(await page.locator('#dAddMusic').textContent(), 'Change music…');
      await until(() => ranges.some(([s]) => s === 206), 'the sound to be fetched in ranges');

      const odd = path.join(dirs.home, 'A&B +1.wav');
      ffmpeg('-f', 'lavfi', '-i', 'sine=f=330:d=6', '-ac', '2', odd);
      await pickTrack(page, odd);
      await page.locator('#dMusicName', { hasText: '♫ A&B +1.wav' }).waitFor();
      await until(() => ranges.some(([s, p]) => s === 206 && p?.endsWith('A&B +1.wav')), 'the oddly named track to play');
      assert.ok(ranges.every(([s]) => s === 200 || s === 206 || s === 304), `answers ${JSON.stringify(ranges)}`);

      // The clip's start moves the markers with it; removing the music takes the design back to a listed length.
      await page.locator('#dMarkHere').click();
      await page.locator('#dRemoveMusic').click();
      await page.locator('#dMusicName').waitFor({ state: 'hidden' });
      assert.equal(await page.locator('#dAddMusic').textContent(), 'Add music…');
    })));

  test('a beat flash is brighter on the beat than 0.3 s after it, on paused frames', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer beatflash', async (page) => {
      await openWithDesign(page, url, {
        name: 'Flash', w: 640, h: 80, bg: '#000000', layers: [{ ...rect, anims: [{ type: 'beatflash', amount: 80 }] }],
        marks: [{ t: 1, name: 'On' }, { t: 1.3, name: 'After' }],
      });
      await page.locator('#dPlay').click();
      const probe = async (name) => {
        await page.locator('#dMarks button', { hasText: name }).click();
        await until(async () => (await page.locator('#dTimeText').textContent()).startsWith(name === 'On' ? '1.00 s' : '1.30 s'), name);
        return page.evaluate(() => document.querySelector('#dStrip').getContext('2d').getImageData(200, 40, 1, 1).data[0]);
      };
      const on = await probe('On');
      const after = await probe('After');
      assert.ok(on > after + 100, `on the beat ${on}, after it ${after}`);
      assert.ok(Math.abs(after - 64) <= 3, `the rect's own grey after the flash: ${after}`);
    })));

  test('animations and effects are added and set from the keyboard; the preview plays from near their start', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer editors', async (page) => {
      await openWithDesign(page, url, { name: 'Keys', w: 640, h: 80, layers: [rect] });
      const stored = async () => JSON.parse(await page.evaluate(() => localStorage.getItem('mosaicor.design')));
      await page.locator('#dAddAnim').focus();
      await page.keyboard.press('ArrowDown');
      await page.locator('#dAnimCard strong', { hasText: 'Fade in' }).waitFor();
      await typeInto(page.locator('#dAnimCard input[data-key="start"]'), '2');
      await page.keyboard.press('Tab');
      await until(async () => (await stored()).layers[0].anims?.[0]?.start === 2, 'the start to be stored');
      assert.deepEqual((await stored()).layers[0].anims, [{ type: 'fadein', start: 2, dur: 1 }]);

      await page.locator('#dAddFx').focus();
      await page.keyboard.press('Alt+ArrowDown');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
      // The moment shown when the effect's card appears, read in the page: on a busy machine the
      // 30 s clip may have wrapped by the time a later read from here comes.
      const shownText = await page.waitForFunction(() => {
        const card = document.querySelector('#dFxCard strong');
        return card?.textContent.includes('Fade out to a colour') && document.querySelector('#dTimeText').textContent;
      }, null, { polling: 'raf', timeout: 30000 });
      const shown = Number((await shownText.jsonValue()).split(' ')[0]);
      await until(async () => (await stored()).fx?.length === 1, 'the effect to be stored');
      assert.deepEqual((await stored()).fx, [{ type: 'fadeout', start: 29, dur: 1 }]);
      assert.ok(shown >= 28.6 && shown < 30, `the preview plays from near 29 s: ${shown}`);
      await page.locator('#dFxCard button', { hasText: 'Remove' }).click();
      await until(async () => (await stored()).fx.length === 0, 'the effect to go');
    })));

  test('a layer an animation scales or moves looks as the same layer turned into that size or place', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer scaled', async (page) => {
      await page.goto(url);
      await page.addScriptTag({ content: await designerBundle() });
      const worst = await page.evaluate(() => {
        const text = { type: 'text', text: 'PULSE', font: 'DejaVu Sans', size: 40, x: 100, y: 15, color: '#ffffff', shadow: { on: true } };
        const pixels = (layer, t) => {
          const doc = lsd.normalizeDoc({ w: 400, h: 80, bg: '#000000', loop: 30, layers: [layer] });
          const [, ctx] = lsd.newPicture(400, 80);
          lsd.renderSpan(ctx, doc, 0, 400, t);
          return ctx.getImageData(0, 0, 400, 80).data;
        };
        const far = (a, b) => a.reduce((n, v, i) => n + (Math.abs(v - b[i]) > 96 ? 1 : 0), 0);
        const pulsed = pixels({ ...text, anims: [{ type: 'pulse', every: 2, amount: 20, dur: 0 }] }, 1);
        const grown = pixels({ ...text, tf: { sx: 120, sy: 120 } }, 1);
        const moved = pixels({ ...text, anims: [{ type: 'move', start: 0, dur: 1, dx: 37, dy: 3 }] }, 2);
        const placed = pixels({ ...text, x: 137, y: 18 }, 2);
        return [far(pulsed, grown), far(moved, placed), far(pulsed, pixels(text, 1))];
      });
      assert.ok(worst[0] < 60 && worst[1] === 0, `pixels far apart: scaled ${worst[0]}, moved ${worst[1]}`);
      assert.ok(worst[2] > 500, 'the pulse does grow the text');
    })));

  test('a track no longer there is named in the panel; a timecode start off the clock is refused; a cue list adds its markers and counts what it could not read', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'designer timecode', async (page) => {
      await openWithDesign(page, url, { name: 'Cues', w: 640, h: 80, layers: [rect], music: { path: '/nowhere/gone.wav' } });
      await page.locator('#dMusicErr', { hasText: "can't find the music gone.wav; pick it again" }).waitFor();
      assert.equal(await page.locator('#dMusicName').textContent(), '♫ gone.wav', 'the design keeps its music');
      await page.locator('#dTcOn').click();
      await until(() => page.locator('#dTcStart').isEnabled(), 'the start field');
      await typeInto(page.locator('#dTcStart'), '25:00:00:00');
      await page.keyboard.press('Tab');
      await page.locator('#bannerText', { hasText: 'The timecode should look like 10:00:00:00.' }).waitFor();
      assert.equal(await page.locator('#dTcStart').inputValue(), '10:00:00:00');
      await typeInto(page.locator('#dTcStart'), '09:59:58:00');
      await page.keyboard.press('Tab');
      await until(async () => JSON.parse(await page.evaluate(() => localStorage.getItem('mosaicor.design'))).tc.start === '09:59:58:00',
        'the new start to be stored');

      await page.locator('#dPasteCues').click();
      await page.locator('#dCueText').click();
      await page.keyboard.type('0:05 Kick-off\nsoon Whistle\n10:00:00:00 "Goal"');
      await page.locator('#dAddMarks').click();
      assert.equal(await page.locator('#dCueNote').textContent(), '2 markers added, 1 line without a time I could read.');
      assert.deepEqual(await page.locator('#dMarks .link').allTextContents(), ['Goal · 10:00:00:00', 'Kick-off · 10:00:03:00']);
      assert.equal(await page.locator('#dCueText').inputValue(), '', 'the box is emptied');
    })));
});
