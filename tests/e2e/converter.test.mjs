// The Converter in Chromium against the real program: a video picked through the file dialog,
// a small custom size previewed, made and listed in "Your files", and a long job cancelled from there.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import { typeInto, waitInView, withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';

function ffmpeg(args) {
  const r = spawnSync('ffmpeg', ['-hide_banner', '-nostdin', '-y', '-loglevel', 'error', ...args]);
  assert.equal(r.status, 0, String(r.stderr));
}

// The source is made before the program starts, so the fake dialog can name it.
const dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'ls-conv-'));
const src = path.join(dir, 'clip.mov');
ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=128x32:r=10:d=2', '-c:v', 'mpeg4', src]);
after(() => fs.rmSync(dir, { recursive: true, force: true }));

test('a picked video made for a custom size, then a long job cancelled', { timeout: 120000 }, () =>
  withApp(({ browser, page: url }) => withPage(browser, 'converter', async (page) => {
    await page.goto(url);
    const screens = page.locator('#screensCard');
    await screens.locator('.card-head .hint', { hasText: /screens? ticked/ }).waitFor();
    await screens.locator('button', { hasText: 'Untick all' }).click();

    await page.locator('#chooseVideo').click();
    await page.locator('.source-name', { hasText: 'clip.mov' }).waitFor();
    assert.equal(await page.locator('#videoPath').inputValue(), src);
    assert.equal(await page.locator('#summaryMain').textContent(), 'Tick the screens you need');

    // A small custom size, 5 s long.
    await screens.locator('.picker-tab[data-tab="custom"]').click();
    const slot = screens.locator('.picker-item').first();
    const [w, h] = [slot.locator('input[type=number]').nth(0), slot.locator('input[type=number]').nth(1)];
    await typeInto(w, '256');
    await typeInto(h, '32');
    await page.locator('#lenChoice').selectOption('5');
    const create = page.locator('#createVideos');
    await page.waitForFunction(() => document.querySelector('#createVideos')?.textContent === 'Create 1 video');
    assert.equal(await create.isEnabled(), true);
    await page.locator('#previewImage').waitFor({ timeout: 30000 });

    // The first job of a fresh profile brings "Your files" into view once it is filled; a row
    // without "Send for approval" (the preview video) keeps its columns in line with the others.
    await page.locator('#previewVideo').click();
    await create.click();
    await page.locator('#filesHint', { hasText: /^2 of 2 made/ }).waitFor({ timeout: 60000 });
    await waitInView(page.locator('#filesCard'));
    const made = path.join(dir, 'clip_256x32.mp4');
    assert.ok(fs.existsSync(made), `${made} is missing`);
    const rows = page.locator('#filesCard .file-row');
    assert.deepEqual(await rows.locator('.file-state').allTextContents(), ['Done', 'Done']);
    assert.deepEqual(await rows.evaluateAll((els) => els.map((e) => !!e.textContent.includes('Send for approval'))), [true, false]);
    for (const part of ['.file-state', '.bar']) {
      const [a, b] = await rows.locator(part).evaluateAll((els) => els.map((e) => Math.round(e.getBoundingClientRect().left)));
      assert.equal(a, b, `${part} lines up`);
    }
    await page.waitForFunction(() => !document.querySelector('#createVideos')?.disabled);
    await page.locator('#previewVideo').click();

    // Ten minutes at 1920 × 1080 runs long enough to be cancelled from card 5.
    await typeInto(w, '1920');
    await typeInto(h, '1080');
    await page.locator('#lenChoice').selectOption('custom');
    await typeInto(page.locator('#lenCustom'), '600');
    await create.click();
    await page.locator('#cancelJob').waitFor();
    await page.locator('#progressTitle', { hasText: /^Making file 1 of 1: 1920 × 1080$/ }).waitFor({ timeout: 30000 });
    await page.locator('#cancelJob').click();
    await page.locator('#filesHint', { hasText: /^0 of 1 made.*, some failed$/ }).waitFor({ timeout: 30000 });
    assert.equal(await page.locator('#filesCard .file-state').textContent(), 'Failed');
    assert.equal(fs.existsSync(path.join(dir, 'clip_1920x1080.mp4')), false);
    assert.equal(await page.title(), 'Lumastrider');
    await page.waitForFunction(() => !document.querySelector('#createVideos')?.disabled);
  }), { fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_OUT: src } }));

test('a start refused low on the page shows its message below the top bar', { timeout: 60000 }, () =>
  withApp(({ browser, page: url }) => withPage(browser, 'banner in view', async (page) => {
    await page.goto(url);
    const screens = page.locator('#screensCard');
    await screens.locator('.card-head .hint', { hasText: /screens? ticked/ }).waitFor();
    await screens.locator('button', { hasText: 'Untick all' }).click();
    await page.locator('#chooseVideo').click();
    await page.locator('.source-name', { hasText: 'clip.mov' }).waitFor();
    await screens.locator('.picker-tab[data-tab="custom"]').click();
    const slot = screens.locator('.picker-item').first();
    await typeInto(slot.locator('input[type=number]').nth(0), '3122');
    await typeInto(slot.locator('input[type=number]').nth(1), '108');
    // Ticking HAP in the Settings card scrolls the page well down before the start.
    await page.locator('#type-hap').click();
    assert.ok(await page.evaluate(() => scrollY) > 100, 'the page is scrolled down');
    await page.locator('#createVideos').click();
    await page.locator('#bannerText', { hasText: /HAP/ }).waitFor();
    await waitInView(page.locator('#banner'));
  }), { fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_OUT: src } }));
