// The Playout section in Chromium against the real program: the canvas typed in and posted once,
// clips added through the picker and prepared, the keys, the output opened in a popup, and a
// period of the Playlist section's playlist taken as the loop.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { typeInto, waitInView, withPage } from './browser.mjs';
import { fakeBin } from './lib/app.mjs';
import { fakeSourceName, ndiFolders } from './lib/ndi.mjs';
import { withApp } from './lib/inpage.mjs';
import { until } from './lib/wait.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function clip(file, w, h, seconds = 2) {
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `testsrc2=s=${w}x${h}:r=25:d=${seconds}`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-y', file]);
  return file;
}

const venue = [
  { league: 'AFL', venue: 'Test Ground', screen: 'Bowl', w: 320, h: 32, fps: 25, on: false },
  { league: 'AFL', venue: 'Test Ground', screen: 'Bowl', w: 160, h: 16, on: false },
  { league: 'NRL', venue: 'Other Ground', screen: 'Fence', w: 640, h: 40, on: false },
];

// A picker that answers what the test last wrote into the answer file, one path a line.
function picker(dir) {
  const bin = path.join(dir, 'picker-bin');
  fs.mkdirSync(bin, { recursive: true });
  const answer = path.join(dir, 'picker-answer');
  fs.writeFileSync(answer, '');
  fs.writeFileSync(path.join(bin, 'zenity'), `#!/bin/sh\ncat '${answer}'\n`, { mode: 0o755 });
  return { bin, answer: (paths) => fs.writeFileSync(answer, paths.map((p) => p + '\n').join('')) };
}

// Runs body with the program, its screen list set to the test venue, and the page in the Playout section.
function withDesk(name, body, { show, screens = venue, stored, env = {} } = {}) {
  let pick;
  const dir = fs.mkdtempSync('/tmp/ls-desk-');
  pick = picker(dir);
  return withApp(async (ctx) => {
    const { app, browser, page: url } = ctx;
    assert.equal((await app.api('/api/screens/save', { screens })).status, 200);
    if (show) assert.equal((await app.api('/api/playout/show', show)).status, 200);
    await withPage(browser, name, async (page) => {
      const posts = { show: [], go: [], open: [] };
      page.on('request', (r) => {
        const m = r.url().match(/\/api\/playout\/(show|go|output\/open)$/);
        if (m) posts[m[1] === 'output/open' ? 'open' : m[1]].push(JSON.parse(r.postData()));
      });
      if (stored) await page.addInitScript((items) => {
        for (const [k, v] of Object.entries(items)) localStorage.setItem(`mosaicor.${k}`, JSON.stringify(v));
      }, stored);
      await page.goto(url);
      await page.locator('#screensCard .card-head .hint', { hasText: /ticked/ }).waitFor();
      await page.locator('#modes label', { hasText: 'Playout' }).click();
      await page.locator('#poRibbons li').first().waitFor();
      await body({ ...ctx, page, posts, pick: pick.answer, dir });
    });
  }, { fakeTools: true, env: { DISPLAY: ':99', PATH: `${pick.bin}:${fakeBin}:${process.env.PATH}`, ...env } })
    .finally(() => fs.rmSync(dir, { recursive: true, force: true }));
}

const ribbon = (name, w, h, y) => ({ name, w, h, x0: 0, y });

test('the desk takes the venue and posts a typed canvas once, odd as typed', { timeout: 60000 }, () =>
  withDesk('playout desk canvas', async ({ app, page, posts }) => {
    const rows = page.locator('#poRibbons li');
    assert.deepEqual(await rows.evaluateAll((li) => li.map((l) => l.textContent.replace(/\s+/g, ' ').trim())), [
      'Bowl 320 × 32 · First row starts px in, from line · 1 row, lines 0–31',
      'Bowl 2 160 × 16 · First row starts px in, from line · 1 row, lines 32–47',
    ]);
    assert.equal(await page.locator('#poFps').inputValue(), '25', 'the screen rate');
    for (let i = 0; i < 30 && posts.show.length === 0; i++) await sleep(100);
    assert.equal(posts.show.length, 1, 'the ribbons taken from the venue are posted');
    assert.equal((await app.api('/api/playout/state')).json.show.venue, 'AFL|Test Ground');

    await typeInto(page.locator('#poW'), '1921');
    await sleep(900);
    assert.equal(posts.show.length, 2, 'four keys typed quickly post once');
    assert.equal(posts.show[1].output.w, 1921);
    assert.equal((await app.api('/api/playout/state')).json.show.output.w, 1921);
    const even = 'The output size must be even numbers of pixels (H.264 needs that).';
    await page.locator('#poMapNote', { hasText: even }).waitFor();
    await page.locator('#poOutput .warn', { hasText: even }).waitFor();
    assert.equal(await page.locator('#poW').inputValue(), '1921');

    // Unticking the top ribbon lifts the other to line 0.
    await page.locator('#poRibbons li').first().getByRole('checkbox').click();
    await page.locator('#poRibbons li').nth(1).getByText('1 row, lines 0–15').waitFor();
    await sleep(900);
    const last = posts.show.at(-1);
    assert.deepEqual(last.ribbons.map((r) => [r.name, r.y, !!r.off]), [['Bowl', 0, true], ['Bowl 2', 0, false]]);
  }));

test('videos added through the picker are prepared; names stay text; problems reach the banner', { timeout: 120000 }, () =>
  withDesk('playout desk videos', async ({ page, posts, pick, dir }) => {
    const files = path.join(dir, 'clips');
    fs.mkdirSync(files);
    const odd = clip(path.join(files, 'Bank <b>& Co_320x32.mp4'), 320, 32);
    const club = clip(path.join(files, 'Club_320x32.mp4'), 320, 32);
    const clubSmall = clip(path.join(files, 'Club_160x16.mp4'), 160, 16);
    const wrong = clip(path.join(files, 'Wrong_640x64.mp4'), 640, 64, 1);
    await typeInto(page.locator('#poW'), '320');
    await typeInto(page.locator('#poH'), '64');
    await sleep(600);

    pick([odd, club, clubSmall, wrong]);
    const before = posts.show.length;
    await page.locator('#poAddVideos').click();
    const items = page.locator('#poLoop .po-item');
    await items.nth(1).waitFor();
    assert.equal(posts.show.length, before + 1, 'added videos are posted at once');
    await page.locator('#banner', { hasText: 'Wrong_640x64.mp4 is 640 × 64, which isn’t the size of any ribbon in the layout.' }).waitFor();
    assert.equal(await items.count(), 2);
    assert.deepEqual(await items.locator('.po-name').evaluateAll((n) => n.map((i) => i.value)), ['Bank <b>& Co', 'Club']);
    const files0 = items.nth(0).locator('.po-files');
    assert.equal((await files0.textContent()).replace(/\s+/g, ' '), 'Bowl: Bank <b>& Co_320x32.mp4 · Bowl 2: –');
    assert.equal(await files0.locator('b').count(), 2, 'only the ribbon names are bold');
    assert.equal((await items.nth(1).locator('.po-files').textContent()).replace(/\s+/g, ' '),
      'Bowl: Club_320x32.mp4 · Bowl 2: Club_160x16.mp4');
    for (const i of [0, 1]) await items.nth(i).locator('.po-prep', { hasText: '✓ Ready · 2.0 s' }).waitFor({ timeout: 90000 });
    assert.equal(await items.nth(0).getByRole('button', { name: '▶ Play now' }).isDisabled(), false);

    // Another venue with files chosen asks first; declining keeps the ribbons and the choice.
    const questions = [];
    page.once('dialog', (d) => {
      questions.push(d.message());
      void d.dismiss();
    });
    await page.locator('#poVenue').selectOption({ label: 'Other Ground (NRL)' });
    assert.deepEqual(questions, ['Take the ribbons from this venue instead? Files are kept for ribbons with the same names; the others need choosing again.']);
    assert.equal(await page.locator('#poVenue').inputValue(), 'AFL|Test Ground');
    assert.equal(await page.locator('#poRibbons li').count(), 2);
  }));

test('keys: a missing cue does nothing, B blacks out, N in a name is typed', { timeout: 60000 }, () =>
  withDesk('playout desk keys', async ({ page, posts }) => {
    await page.locator('#poCueButtons .po-cue').nth(1).waitFor();
    assert.equal(await page.locator('#poCueButtons .po-cue').count(), 2);
    await page.locator('#poAir h2').click();
    await page.keyboard.press('3');
    await sleep(300);
    assert.equal(posts.go.length, 0, 'no third cue');
    await page.keyboard.press('b');
    for (let i = 0; i < 30 && posts.go.length === 0; i++) await sleep(100);
    assert.deepEqual(posts.go, [{ kind: 'black' }]);
    await page.locator('#banner', { hasText: 'The output isn’t open: open it (or send it over NDI or Syphon) first' }).waitFor();

    const name = page.locator('#poCues .po-name').first();
    await name.click();
    await page.keyboard.press('End');
    await page.keyboard.type(' N');
    await sleep(300);
    assert.equal(await name.inputValue(), 'Goal N');
    assert.equal(posts.go.length, 1, 'N typed into a name is no command');
    await page.locator('#poCueButtons .po-cue-name', { hasText: 'Goal N' }).waitFor();
  }, {
    show: {
      venue: '', ribbons: [ribbon('Bowl', 320, 32, 0)], output: { w: 320, h: 64, rowW: 0, fps: 25, fade: 0 }, loop: [],
      cues: [{ id: 'goal', name: 'Goal', files: {}, mode: 'once' }, { id: 'dj', name: 'DJ', files: {}, mode: 'hold' }],
    },
  }));

test('the output opens in a 960 × 540 popup from a browser page, plays a cue and closes', { timeout: 120000 }, () => {
  const dir = fs.mkdtempSync('/tmp/ls-desk-clip-');
  const goal = clip(path.join(dir, 'Goal_320x32.mp4'), 320, 32);
  return withDesk('playout desk output', async ({ page, posts }) => {
    await page.locator('#poOutput', { hasText: 'The output is closed. It opens in a browser window' }).waitFor();
    assert.deepEqual(await page.locator('#poDisplay option').allTextContents(), ['A browser window']);
    const cue = page.locator('#poCueButtons .po-cue').first();
    await cue.locator('.po-cue-line', { hasText: 'Plays once · 2.0 s' }).waitFor({ timeout: 90000 });
    assert.equal(await cue.isDisabled(), false);

    const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#poOpen').click()]);
    assert.deepEqual(posts.open, [{ display: 0, windowed: false, base: new URL(page.url()).origin }]);
    assert.match(popup.url(), /\/output\?t=[0-9a-f]+$/);
    assert.equal(await popup.evaluate(() => window.name), 'lsOutput');
    const size = await popup.evaluate(() => [window.outerWidth, window.outerHeight, window.innerWidth, window.innerHeight]);
    assert.ok((size[0] === 960 && size[1] === 540) || (size[2] === 960 && size[3] === 540), `popup size ${size}`);
    await page.locator('#poOutput', { hasText: '● Output open in a browser window' }).waitFor();
    assert.equal(await page.locator('#poClose').isDisabled(), false);

    await cue.click();
    await page.locator('#poNowLabel', { hasText: 'On air · cue' }).waitFor();
    assert.equal(await page.locator('#poNowName').textContent(), 'Goal');
    await page.locator('#poProgress', { hasText: /left, then the loop$/ }).waitFor();
    assert.ok(posts.go.some((g) => g.kind === 'cue' && g.id === 'goal'));

    const closing = popup.isClosed() ? null : popup.waitForEvent('close').catch(() => null);
    await page.locator('#poClose').click();
    await Promise.race([closing,
      popup.locator('body', { hasText: 'The output was closed in Lumastrider. You can close this window.' }).waitFor().catch(() => null)]);
    await page.locator('#poOutput', { hasText: 'The output is closed.' }).waitFor();
  }, {
    show: {
      venue: '', ribbons: [ribbon('Bowl', 320, 32, 0)], output: { w: 320, h: 64, rowW: 0, fps: 25, fade: 0 }, loop: [],
      cues: [{ id: 'goal', name: 'Goal', files: { Bowl: goal }, mode: 'once' }],
    },
  }).finally(() => fs.rmSync(dir, { recursive: true, force: true }));
});

test('a playlist period becomes the loop, logged until Stop logging', { timeout: 60000 }, () => {
  const screens = [
    { league: 'AFL', venue: 'Test Ground', screen: 'Bowl', w: 320, h: 32, fps: 25, on: false },
    { league: 'AFL', venue: 'Test Ground', screen: 'Fascia', w: 160, h: 16, on: false },
  ];
  const playlist = {
    match: { name: 'Lions v Tigers', date: '2026-12-28', kickoff: '19:30' }, venue: 'AFL|Test Ground',
    periods: [{ id: 'pre', name: 'Pre-match', start: -30, seconds: 600, fill: false }, { id: 'h1', name: '1st half', start: 0, seconds: 600, fill: false }],
    sponsors: [{ id: 's1', name: 'Bank & Co', client: '', seconds: 15, colour: '#ff0000',
      files: { 'Test Ground Bowl': '/v/bank_320x32.mp4', 'Test Ground Fascia': '/v/bank_160x16.mp4' }, spots: { h1: 2 } }],
  };
  return withDesk('playout desk playlist', async ({ app, page }) => {
    const note = page.locator('#poPlaylistNote');
    await note.getByText('Replaces the loop with the spots booked in that period of Lions v Tigers (Playlist section), in order.', { exact: false }).waitFor();
    assert.deepEqual(await page.locator('#poPeriod option').allTextContents(), ['1st half'], 'only periods with spots booked');
    const questions = [];
    page.on('dialog', (d) => {
      questions.push(d.message());
      void d.accept();
    });
    await page.locator('#poUseLoop').click();
    const items = page.locator('#poLoop .po-item');
    await page.waitForFunction(() => document.querySelectorAll('#poLoop .po-item').length === 2);
    assert.deepEqual(questions, ['Replace the 1 item in the loop with the playlist’s 1st half?']);
    assert.deepEqual(await items.locator('.po-name').evaluateAll((n) => n.map((i) => i.value)), ['Bank & Co', 'Bank & Co']);
    assert.equal((await items.nth(0).locator('.po-files').textContent()).replace(/\s+/g, ' '), 'Bowl: bank_320x32.mp4 · Fascia: bank_160x16.mp4');
    await note.getByText('The loop is Lions v Tigers, 1st half. Every spot it plays is logged for the proof of play', { exact: false }).waitFor();
    let show = (await app.api('/api/playout/state')).json.show;
    assert.deepEqual([show.playlist.match, show.playlist.period, show.loop.map((c) => c.sponsor)], ['Lions v Tigers', '1st half', ['s1', 's1']]);

    await note.getByRole('link', { name: 'Stop logging' }).click();
    await note.getByText('Replaces the loop with the spots booked', { exact: false }).waitFor();
    for (let i = 0; i < 30 && show.playlist; i++) {
      await sleep(100);
      show = (await app.api('/api/playout/state')).json.show;
    }
    assert.equal(show.playlist, undefined);
    assert.deepEqual(show.loop.map((c) => [c.name, c.sponsor]), [['Bank & Co', undefined], ['Bank & Co', undefined]]);
  }, {
    screens, stored: { playlist },
    show: {
      venue: 'AFL|Test Ground', ribbons: [ribbon('Bowl', 320, 32, 0), ribbon('Fascia', 160, 16, 32)],
      output: { w: 320, h: 64, rowW: 0, fps: 25, fade: 0 }, loop: [{ id: 'mine', name: 'Mine', files: {} }], cues: [],
    },
  });
});

test('the NDI tick without a runtime, then sending through one installed meanwhile', { timeout: 120000 }, () => {
  const dir = fs.mkdtempSync('/tmp/ls-desk-ndi-');
  const bank = clip(path.join(dir, 'Bank_320x32.mp4'), 320, 32);
  const ndi = ndiFolders(dir);
  return withDesk('playout desk ndi', async ({ app, page }) => {
    const url = (await app.api('/api/playout/state')).json.send.ndiURL;
    const missing = page.locator('#poSend p', { hasText: 'NDI® needs the free NDI Runtime:' });
    assert.equal(await missing.textContent(), 'NDI® needs the free NDI Runtime: download it from NDI, install it, then tick the network.');
    assert.equal(await missing.getByRole('link', { name: 'download it from NDI' }).getAttribute('href'), url);
    await page.locator('#poLoop .po-prep', { hasText: '✓ Ready · 2.0 s' }).waitFor({ timeout: 90000 });
    await page.locator('#poNdi').click();
    await page.locator('#banner', { hasText: "NDI: The NDI Runtime isn't installed on this computer" }).waitFor();
    await page.waitForFunction(() => !document.querySelector('#poNdi').checked);
    await missing.waitFor();

    ndi.place();
    await typeInto(page.locator('#poNdiName'), 'Desk');
    await page.locator('#poNdi').click();
    const sending = page.locator('#poSend p', { hasText: '● Sending over NDI®' });
    await sending.waitFor({ timeout: 15000 });
    assert.equal(await sending.textContent(), `● Sending over NDI® as ${fakeSourceName('Desk')} · nobody watching yet`);
    assert.equal(await sending.locator('b').textContent(), fakeSourceName('Desk'));
    await page.locator('#poSend p', { hasText: /^\d+\.\d frames a second/ }).waitFor({ timeout: 15000 });
    assert.equal(await missing.count(), 0);
    await page.locator('#poNowLabel', { hasText: 'On air · loop item 1 of 1' }).waitFor();
    assert.equal((await app.api('/api/playout/state')).json.show.output.ndiName, 'Desk');
    await page.locator('#poNdi').click();
    await sending.waitFor({ state: 'detached' });
  }, {
    env: ndi.env,
    show: {
      venue: '', ribbons: [ribbon('Bowl', 320, 32, 0)], output: { w: 320, h: 64, rowW: 0, fps: 25, fade: 0 },
      loop: [{ id: 'bank', name: 'Bank', files: { Bowl: bank } }], cues: [],
    },
  }).finally(() => fs.rmSync(dir, { recursive: true, force: true }));
});

test('the wheel leaves the output size alone, an unnamed match is refused at once, the closed-output banner goes on opening, a new cue comes into view', { timeout: 90000 }, () => {
  const playlist = {
    match: { name: ' ', date: '', kickoff: '' }, venue: '',
    periods: [{ id: 'h1', name: '1st half', start: 0, seconds: 600, fill: false }],
    sponsors: [{ id: 's1', name: 'Bank', client: '', seconds: 15, colour: '#ff0000', files: {}, spots: { h1: 1 } }],
  };
  return withDesk('playout desk wheel and banners', async ({ app, page, posts }) => {
    await page.setViewportSize({ width: 1280, height: 500 });
    const width = page.locator('#poW');
    await width.click();
    const shows = posts.show.length;
    const y = await page.evaluate(() => scrollY);
    await page.mouse.wheel(0, 120);
    await until('the page to scroll', () => page.evaluate((from) => scrollY > from, y));
    assert.equal(await width.inputValue(), '320');
    assert.equal(posts.show.length, shows, 'nothing posted');
    assert.equal((await app.api('/api/playout/state')).json.show.output.w, 320);

    const questions = [];
    page.on('dialog', (d) => {
      questions.push(d.message());
      void d.dismiss();
    });
    const banner = page.locator('#banner');
    await page.locator('#poUseLoop').click();
    await banner.getByText('give the match a name in the Playlist section first: the plays are logged under it').waitFor();
    assert.deepEqual(questions, [], 'refused without asking');

    await page.locator('#poNext').click();
    await banner.getByText('The output isn’t open', { exact: false }).waitFor();
    const [popup] = await Promise.all([page.waitForEvent('popup'), page.locator('#poOpen').click()]);
    await page.locator('#poOutput', { hasText: '● Output open in a browser window' }).waitFor();
    await banner.waitFor({ state: 'hidden' });
    await popup.close();

    // A new cue button's card, at the foot of its list, is brought into view.
    const addCue = page.locator('#poAddCue');
    await addCue.evaluate((b) => b.scrollIntoView({ block: 'end' }));
    await addCue.click();
    await waitInView(page.locator('#poCues .po-items > li').last(), 15000);
  }, {
    stored: { playlist },
    show: {
      venue: '', ribbons: [ribbon('Bowl', 320, 32, 0)], output: { w: 320, h: 64, rowW: 0, fps: 25, fade: 0 },
      loop: [{ id: 'mine', name: 'Mine', files: {} }], cues: [],
    },
  });
});
