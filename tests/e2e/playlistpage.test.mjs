// The Playlist section in Chromium against the real program: a match day for one 1920 × 64
// screen edited with keys and clicks, the plan drawn live with its warnings, the running file
// made as a job, saving and opening, and the proof of play.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { typeInto, waitInView, withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';

function clip(file, colour, seconds) {
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `color=c=${colour}:s=1920x64:r=25:d=${seconds}`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-y', file]);
  return file;
}

function seconds(file) {
  return Number(execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', file]).toString());
}

async function within(ms, check, what) {
  const since = Date.now();
  while (!check()) {
    assert.ok(Date.now() - since < ms, `${what} within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const screens = [{ league: 'AFL', venue: 'Test Arena', screen: 'Ribbon', w: 1920, h: 64, fps: 25, on: false },
  { league: 'AFL', venue: 'Other Ground', screen: 'Fence', w: 640, h: 32, on: false }];

test('a match day edited, planned, made, saved, opened and reported from the page', { timeout: 180000 }, async () => {
  const clips = fs.mkdtempSync('/tmp/pl-clips-');
  const acme = clip(path.join(clips, 'Acme_1920x64.mp4'), 'red', 6);
  const bolt = clip(path.join(clips, 'bolt-1920x64_HAP.mp4'), 'blue', 6);
  try {
    await withApp(({ app, browser, page: url, dirs }) => withPage(browser, 'playlist section', async (page) => {
      assert.equal((await app.api('/api/screens/save', { screens })).status, 200);
      const plans = [];
      page.on('request', (r) => r.url().endsWith('/api/playlist/plan') && plans.push(Date.now()));
      await page.goto(url);
      await page.locator('#modes label', { hasText: 'Playlist' }).click();
      const section = page.locator('#playlistHost');
      await section.getByText('Give the match a name', { exact: false }).waitFor();

      await typeInto(section.locator('#plName'), 'Derby Day');
      await page.keyboard.press('Tab');
      await page.keyboard.type('03142026');
      assert.equal(await section.locator('#plDate').inputValue(), '2026-03-14');
      await section.locator('#plKick').click({ position: { x: 10, y: 10 } });
      await page.keyboard.type('0300P');
      assert.equal(await section.locator('#plKick').inputValue(), '15:00');
      await section.locator('#plVenue').selectOption({ label: 'Test Arena (AFL)' });
      await section.locator('#plScr').getByText('Ribbon (1920 × 64)').waitFor();

      // One 15-second period, filled.
      await section.locator('#plPreset').selectOption({ label: 'One block, start to finish' });
      assert.equal(await section.locator('#plPreset').inputValue(), '');
      const length = section.locator('#plPeriods .pl-plen');
      await typeInto(length, '0.25');
      await page.keyboard.press('Tab');
      assert.equal(await length.inputValue(), '0.25');

      // The first sponsor is named after its pasted video.
      await section.locator('#plAddSponsor').click();
      const first = section.locator('.pl-sponsor').nth(0);
      assert.equal(await first.locator('.pl-sname').evaluate((n) => n === document.activeElement), true);
      await first.locator('.pl-mark').getByText('○ 1920 × 64: no video yet').waitFor();
      await first.locator('.pl-paths').click();
      await page.keyboard.type(`  ${acme}  `);
      await first.getByRole('button', { name: 'Add', exact: true }).click();
      await first.locator('.pl-mark').getByText('✓ 1920 × 64: Acme_1920x64.mp4').waitFor();
      assert.equal(await first.locator('.pl-sname').inputValue(), 'Acme');
      await typeInto(first.locator('.pl-secs'), '5');
      await typeInto(first.locator('.pl-book'), '1');

      // The second one's name is typed quickly: one plan call 400 ms after the last key.
      await section.locator('#plAddSponsor').click();
      const second = section.locator('.pl-sponsor').nth(1);
      await second.locator('.pl-sname').waitFor();
      await page.waitForTimeout(500);
      plans.length = 0;
      await page.keyboard.type('Bolt <i>Energy</i>', { delay: 20 });
      const typed = Date.now();
      await page.waitForTimeout(1000);
      assert.equal(plans.length, 1, 'one plan call after the typing');
      assert.ok(plans[0] - typed >= 350, `the call came ${plans[0] - typed} ms after the last key`);
      await typeInto(second.locator('.pl-secs'), '4');
      await typeInto(second.locator('.pl-book'), '1');

      // Names from the page go in as text: the warning and the tooltips show the markup as typed.
      const warn = section.locator('#plWarn');
      await warn.getByText('⚠ Bolt <i>Energy</i> has no video for Test Arena Ribbon yet.').waitFor();
      assert.equal(await warn.locator('i').count(), 0);
      const bars = section.locator('#plTimeline .pl-spot');
      await section.locator('#plTimeline').getByText('4 spots · 15 s of 15 s · filled').waitFor();
      assert.equal(await bars.count(), 4);
      assert.deepEqual(await bars.evaluateAll((b) => b.map((n) => n.title)), [
        'Acme · 0 s to 5 s', 'Bolt <i>Energy</i> · 5 s to 9 s', 'Acme · 9 s to 14 s · repeat to fill',
        'Bolt <i>Energy</i> · 14 s to 15 s (cut to end with the period) · repeat to fill']);
      await first.getByText('2 spots in the match (1 booked, 1 more filling the periods), 10 s on screen').waitFor();

      const make = section.locator('#plMake');
      assert.equal(await make.isDisabled(), true);
      assert.equal(await make.getAttribute('title'), 'Every sponsor needs a video for each screen size first.');
      assert.equal(await section.locator('#plSave').isDisabled(), false);
      assert.equal(await section.locator('#plReport').isDisabled(), false);

      // The missing video comes through the file dialog.
      await second.getByRole('button', { name: 'Add videos…' }).click();
      await second.locator('.pl-mark').getByText('✓ 1920 × 64: bolt-1920x64_HAP.mp4').waitFor();
      await warn.getByText('⚠', { exact: false }).waitFor({ state: 'detached' });
      await page.waitForFunction(() => !document.getElementById('plMake').disabled);
      assert.equal(await make.getAttribute('title'), '');

      // Make: the running file through the job, shown in "Your files".
      await make.click();
      const folder = path.join(dirs.docs, 'Lumastrider Playlists', 'Derby Day 2026-03-14');
      await page.locator('#yourFiles').getByText('Match → Test Arena Ribbon', { exact: false }).waitFor();
      await page.locator('#yourFiles .file-row.done').waitFor({ timeout: 120000 });
      const made = fs.readdirSync(folder).filter((f) => f.endsWith('.mp4'));
      assert.equal(made.length, 1, made.join());
      assert.ok(Math.abs(seconds(path.join(folder, made[0])) - 15) < 0.1);
      await page.waitForFunction(() => !document.getElementById('plMake').disabled);

      // Without a running screen there is nothing to make.
      const ribbon = section.locator('#plScr').getByLabel('Ribbon (1920 × 64)');
      await ribbon.uncheck();
      await first.getByText('Pick the venue first.').waitFor();
      await page.waitForFunction(() => document.getElementById('plMake').disabled);
      await ribbon.check();
      await first.locator('.pl-mark').getByText('✓ 1920 × 64: Acme_1920x64.mp4').waitFor();
      await page.waitForFunction(() => !document.getElementById('plMake').disabled);

      // Save, then the proof of play from the schedule.
      await section.locator('#plSave').click();
      const done = section.locator('#plDone');
      await done.getByText('Saved the playlist and its schedule.').waitFor();
      await done.getByText('Derby Day 2026-03-14.lsplaylist · Derby Day 2026-03-14 schedule.csv').waitFor();
      const saved = path.join(folder, 'Derby Day 2026-03-14.lsplaylist');
      const schedule = fs.readFileSync(path.join(folder, 'Derby Day 2026-03-14 schedule.csv'), 'utf8').split('\n');
      assert.equal(schedule[2].split(',').slice(0, 5).join(','), 'Match,2,0:05,15:00:05,Bolt <i>Energy</i>');
      assert.ok(fs.existsSync(saved));
      await section.locator('#plReport').click();
      await done.getByText('Proof of play made from the schedule (no plays were logged for this match).').waitFor();
      await section.getByText('No plays logged for this match yet', { exact: false }).waitFor();
      const reports = fs.readdirSync(path.join(folder, 'Proof of play'));
      assert.equal(reports.filter((f) => f.endsWith('.csv')).length, 1, reports.join());
      const pdfs = reports.filter((f) => f.endsWith('.pdf'));
      assert.equal(pdfs.length, 3, reports.join());
      for (const f of pdfs) execFileSync('pdfinfo', [path.join(folder, 'Proof of play', f)]);

      // A new playlist after the question, then the saved one opened again.
      page.once('dialog', (d) => {
        assert.equal(d.message(), 'Start a new playlist? The one here is cleared (a saved .lsplaylist file is kept).');
        void d.accept();
      });
      await section.locator('#plNew').click();
      await section.locator('.pl-sponsor').first().waitFor({ state: 'detached' });
      assert.equal(await section.locator('#plPeriods .pl-pname').count(), 5);
      await section.locator('#plPath').click();
      await page.keyboard.type(`"${saved}"`);
      await section.locator('#plOpen').click();
      await section.locator('.pl-sponsor').nth(1).waitFor();
      assert.equal(await section.locator('#plPath').inputValue(), '');
      assert.equal(await section.locator('#plName').inputValue(), 'Derby Day');
      assert.equal(await section.locator('.pl-sponsor').nth(1).locator('.pl-sname').inputValue(), 'Bolt <i>Energy</i>');
      await section.locator('#plTimeline').getByText('4 spots · 15 s of 15 s · filled').waitFor();
      assert.equal(await page.locator('#banner').isHidden(), true);
    }), { fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_OUT: bolt } });
  } finally {
    fs.rmSync(clips, { recursive: true, force: true });
  }
});

test('the save result comes into view at 1280 × 800', { timeout: 60000 }, () =>
  withApp(({ app, browser, page: url }) => withPage(browser, 'playlist save in view', async (page) => {
    assert.equal((await app.api('/api/screens/save', { screens })).status, 200);
    const playlist = {
      match: { name: 'Derby Day', date: '2026-03-14', kickoff: '15:00' }, venue: 'AFL|Test Arena',
      periods: [{ id: 'h1', name: '1st half', start: 0, seconds: 600, fill: false }],
      sponsors: [{ id: 's1', name: 'Acme', client: '', seconds: 15, colour: '#ff0000', files: {}, spots: { h1: 2 } }],
    };
    await page.addInitScript((doc) => localStorage.setItem('mosaicor.playlist', JSON.stringify(doc)), playlist);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(url);
    await page.locator('#modes label', { hasText: 'Playlist' }).click();
    const save = page.locator('#plSave');
    await page.waitForFunction(() => !document.getElementById('plSave').disabled);
    // Save at the foot of the window, as a user scrolling down to it finds it.
    await save.evaluate((b) => b.scrollIntoView({ block: 'end' }));
    await save.click();
    const done = page.locator('#plDone');
    await done.getByText('Saved the playlist and its schedule.').waitFor();
    await waitInView(done, 15000);
  })));
