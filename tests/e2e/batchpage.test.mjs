// The Batch section in Chromium against the real program: two files for a venue, one of its
// size and one converted for a board chosen on the page, checked again when the venue changes,
// and made into the venue's batch folder; the full-length box shows only where it applies.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';
import { loadedLimit } from './lib/wait.mjs';

function clip(file, w, h, seconds) {
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `testsrc2=s=${w}x${h}:r=25:d=${seconds}`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-y', file]);
  return file;
}

function videoSize(file) {
  return execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width,height',
    '-of', 'csv=p=0', file]).toString().trim();
}

async function within(ms, check, what) {
  const since = Date.now();
  while (!check()) {
    assert.ok(Date.now() - since < ms, `${what} within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

test('a batch started from the page makes its files in the venue folder', { timeout: 4 * loadedLimit }, () =>
  withApp(({ ns, app, browser, page: url }) => withPage(browser, 'batch section', async (page) => {
    const screens = [
      { league: 'AFL', venue: 'Test Arena', screen: 'Fascia', w: 320, h: 40, fps: 25, len: 2, on: false },
      { league: 'AFL', venue: 'Test Arena', screen: 'Ring', w: 640, h: 40, fps: 25, len: 2, on: false },
      { league: 'AFL', venue: 'Small Ground', screen: 'Fence', w: 160, h: 40, fps: 25, len: 2, on: false },
      { league: 'AFL', venue: 'Optus Stadium', screen: 'Goal', w: 320, h: 40, on: false },
    ];
    assert.equal((await app.api('/api/screens/save', { screens })).status, 200);
    const clips = path.join(ns.dir, 'clips');
    fs.mkdirSync(clips);
    const direct = clip(path.join(clips, 'Promo 320x40.mp4'), 320, 40, 2);
    const foreign = clip(path.join(clips, 'Logo.mp4'), 160, 40, 2);

    // A file's check runs ffprobe and the batch is a job: a loaded machine may hold either up long.
    const checked = { timeout: loadedLimit };
    await page.goto(url);
    await page.locator('#modes label', { hasText: 'Batch' }).click();
    const section = page.locator('#batchHost');
    const venue = section.locator('.batch-venue');
    const full = section.locator('.batch-full');

    // The full-length box shows only for a venue with full-length files.
    await venue.selectOption({ label: 'Optus Stadium (AFL)' });
    await full.getByText('Optus Stadium also takes each ribbon whole', { exact: false }).waitFor();
    await full.getByText('Add the tile files first.').waitFor();
    await venue.selectOption({ label: 'Test Arena (AFL)' });
    await full.waitFor({ state: 'hidden' });
    await section.locator('.batch-spec', { hasText: 'Ring' }).getByText('No file for this screen').waitFor();

    await section.locator('.batch-paths').fill(`${direct}\n\n  ${foreign}  `);
    await section.getByRole('button', { name: 'Add', exact: true }).click();
    const promo = section.locator('.batch-file', { hasText: 'Promo 320x40.mp4' });
    const logo = section.locator('.batch-file', { hasText: 'Logo.mp4' });
    await promo.getByText('✓ Meets the spec').waitFor(checked);
    await logo.getByText('It’s 160 × 40, which isn’t one of this venue’s screens (320 × 40, 640 × 40).').waitFor(checked);
    assert.equal(await section.locator('.batch-paths').inputValue(), '');
    assert.equal(await logo.getByRole('checkbox', { name: 'Logo.mp4' }).isDisabled(), true);

    // Another venue checks both files again: the one that matched becomes foreign and unticked.
    await venue.selectOption({ label: 'Small Ground (AFL)' });
    await logo.getByText('✓ Meets the spec').waitFor(checked);
    await promo.getByText('✗ It’s 320 × 40, which isn’t one of this venue’s screens (160 × 40).').waitFor(checked);
    assert.equal(await promo.getByRole('checkbox', { name: 'Promo 320x40.mp4' }).isChecked(), false);
    await venue.selectOption({ label: 'Test Arena (AFL)' });
    await promo.getByText('✓ Meets the spec').waitFor(checked);

    // Choosing a board for the foreign file ticks it and makes it a converted file.
    await logo.getByLabel('Ring (640 × 40)').check();
    await logo.getByText('Not this venue’s size, so it’s converted.', { exact: false }).waitFor();
    await section.locator('.batch-spec', { hasText: 'Ring' }).getByText('✓ Logo.mp4 (converted)').waitFor();

    await section.getByRole('button', { name: 'Make the files for 2 videos' }).click();
    const folder = path.join(clips, 'Test Arena AFL');
    const made = [path.join(folder, 'Promo_320x40.mp4'), path.join(folder, 'Logo_640x40.mp4')];
    await within(loadedLimit, () => made.every((f) => fs.existsSync(f)), 'both files are made');
    await page.locator('#yourFiles').getByText('2 of 2 made', { exact: false }).waitFor(checked);
    assert.deepEqual(made.map(videoSize), ['320,40', '640,40']);
    assert.equal(await page.locator('#banner').isHidden(), true);
  })));
