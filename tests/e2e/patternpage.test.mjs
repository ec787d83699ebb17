// The Test pattern section in Chromium against the real program: an own screen typed in, a
// kind chosen, one preview per typing burst, and the pattern made and checked with ffprobe.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function probe(file) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-count_frames',
    '-show_entries', 'stream=codec_name,width,height,nb_read_frames', '-of', 'csv=p=0', file]);
  return String(out).trim();
}

test('an own screen made as a dead pixel check, previewed once per burst of typing', { timeout: 90000 }, () =>
  withApp(({ dirs, browser, page: url }) => withPage(browser, 'test pattern section', async (page) => {
    const previews = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/api/pattern/preview')) previews.push(JSON.parse(r.postData()));
    });
    // Waits for the previews of a round to settle and returns how many were asked since `since`.
    const askedSince = async (since) => {
      await sleep(1200);
      return previews.slice(since);
    };

    await page.goto(url);
    await page.locator('#screensCard .card-head .hint', { hasText: /ticked/ }).waitFor();
    await page.locator('#modes label', { hasText: 'Test pattern' }).click();
    const section = page.locator('#pattern');
    await section.locator('#pVenue').selectOption('own');
    const own = section.locator('#pOwn .p-own-screen').first();
    assert.equal(await own.locator('input[type=text]').inputValue(), 'Main screen');

    await section.locator('#pType').selectOption('deadpixel');
    assert.equal(await section.locator('#pBadgeRow').isHidden(), true);
    await typeInto(section.locator('#pStepSecs'), '1');
    await askedSince(0); // the step's own round, so it isn't counted with the width's

    let since = previews.length;
    const [width, height] = [own.locator('input[type=number]').nth(0), own.locator('input[type=number]').nth(1)];
    await typeInto(width, '64');
    assert.equal((await askedSince(since)).length, 1, 'one preview for the burst of typing the width');
    since = previews.length;
    await typeInto(height, '32');
    await page.keyboard.press('Tab');
    const asked = await askedSince(since);
    assert.equal(asked.length, 1, 'one preview for the burst of typing the height');
    assert.deepEqual([asked[0].screen.w, asked[0].screen.h, asked[0].pattern], [64, 32, { kind: 'deadpixel', stepSecs: 1, noBadge: true }]);
    const caption = section.locator('#pPrev .p-caption');
    await caption.filter({ hasText: 'Main screen · 64 × 32 · 2 s at 50 fps · the white field (black follows)' }).waitFor();
    assert.equal(await section.locator('#pPrev img').count(), 1);

    // Only MP4 is ticked, so one H.264 file of 2 × 1 s at 50 fps.
    const boxes = section.locator('.p-types label');
    assert.deepEqual(await boxes.evaluateAll((els) => els.filter((e) => e.querySelector('input').checked).map((e) => e.textContent.trim())), ['MP4']);
    const go = section.locator('#pGo');
    assert.equal(await go.textContent(), 'Make the test pattern');
    await go.click();
    await page.locator('#filesHint', { hasText: /^1 of 1 made/ }).waitFor({ timeout: 60000 });
    const folder = path.join(dirs.docs, 'Lumastrider Test patterns', 'Your own screens');
    const files = fs.readdirSync(folder);
    assert.equal(files.length, 1, files.join(', '));
    assert.match(files[0], /\.mp4$/);
    assert.equal(probe(path.join(folder, files[0])), 'h264,64,32,100');
    await page.waitForFunction(() => !document.querySelector('#pGo')?.disabled);
    assert.equal(await page.locator('#banner').isHidden(), true);
  })));
