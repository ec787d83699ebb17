// The output page in Chromium against the real program: it opens black, plays the loop,
// cues once and held, goes black, cross-fades, reports what is on air and closes when the
// desk closes the output.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';

import { withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';
import { sleep, until } from './lib/wait.mjs';

const colours = { red: [255, 0, 0], blue: [0, 0, 255], green: [0, 128, 0], yellow: [255, 255, 0] };

function clip(dir, name) {
  const file = path.join(dir, `${name}.mp4`);
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `color=${name}:s=320x180:r=25:d=2`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', file]);
  return file;
}

// Returns the colour of the page's pixel (x, y), decoded by ffmpeg from a screenshot.
async function pixel(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  return [...execFileSync('ffmpeg', ['-v', 'error', '-i', 'pipe:0', '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'],
    { input: png })];
}

const near = (got, want, tolerance = 40) => got.every((v, i) => Math.abs(v - want[i]) <= tolerance);

test('the output page plays the show and reports it', { timeout: 180000 }, () =>
  withApp(({ dirs, app, browser }) => withPage(browser, 'output page', async (page) => {
    const state = async () => (await app.api('/api/playout/state')).json;
    const go = async (cmd) => assert.equal((await app.api('/api/playout/go', cmd)).status, 200);
    const reports = [];
    page.on('request', (r) => {
      if (r.url().includes('/api/playout/report')) reports.push({ t: Date.now(), ...JSON.parse(r.postData()) });
    });
    const reported = (fn, from = 0) => reports.slice(from).find(fn);

    const home = dirs.home;
    const files = Object.fromEntries(['blue', 'green', 'yellow'].map((c) => [c, clip(home, c)]));
    files.red = path.join(home, 'red.mp4'); // made later: the loop starts with nothing ready
    const item = (id, colour, mode) => ({ id, name: id[0].toUpperCase() + id.slice(1), files: { R: files[colour] }, mode });
    const show = (await state()).show;
    show.output = { ...show.output, w: 320, h: 180, fade: 0 };
    show.ribbons = [{ name: 'R', w: 320, h: 180, x0: 0, y: 0 }];
    show.loop = [item('red', 'red')];
    show.cues = [item('goal', 'green', 'once'), item('hold', 'yellow', 'hold')];
    assert.equal((await app.api('/api/playout/show', show)).status, 200);
    await until('the cues prepared', async () => {
      const s = await state();
      return s.prep.goal?.status === 'ready' && s.prep.hold?.status === 'ready' && s.prep.red?.status === 'error';
    }, 60000);

    // Opened on a loop with nothing ready: black, and the output open within a second.
    const t0 = Date.now();
    await page.goto(`${app.address}/output?t=${app.token}`);
    assert.equal(await page.title(), 'Lumastrider output');
    const opened = await until('the output open', async () => ((await state()).output.open ? await state() : null), 1000);
    assert.ok(Date.now() - t0 <= 1500, `${Date.now() - t0} ms`);
    assert.equal(opened.now.kind, 'black');
    assert.ok(near(await pixel(page, 10, 10), [0, 0, 0], 8));
    assert.equal(await page.locator('#full').isVisible(), true);
    const sized = await until('size and rate reported', async () => {
      const o = (await state()).output;
      return o.hz > 0 && o;
    });
    assert.deepEqual([sized.w, sized.h, sized.native], [1366, 800, false]);

    // The loop's clip becomes ready during black and starts by itself, repeating alone.
    clip(home, 'red');
    const seq = (await state()).cmd.seq;
    await app.api('/api/playout/refresh');
    const red = await until('red on air', async () => { const s = await state(); return s.now.id === 'red' && s; }, 60000);
    assert.equal(red.cmd.seq, seq);
    assert.ok(Math.abs(red.now.duration - 2) < 0.1, `duration ${red.now.duration}`);
    assert.ok(near(await pixel(page, 10, 10), colours.red), `${await pixel(page, 10, 10)}`);
    let mark = reports.length;
    await sleep(3000);
    assert.equal(reported((r) => r.now || r.ended, mark), undefined, 'a lone loop item repeats without reports');
    assert.equal(await page.locator('video').count(), 3); // red, and the two cues kept ready

    // A second ready item: the loop moves on at the end of the first.
    show.loop.push(item('blue', 'blue'));
    mark = reports.length;
    await app.api('/api/playout/show', show);
    const moved = await until('blue after red', () => reported((r) => r.now?.id === 'blue', mark), 30000);
    const redEnd = reported((r) => r.ended?.id === 'red', mark);
    assert.equal(redEnd.ended.cut, false);
    assert.ok(moved.t - redEnd.t < 500);

    // go loop: loop[0] on air, loop[1] about 2.2 s later.
    mark = reports.length;
    await go({ kind: 'loop', index: 0 });
    const first = await until('red on air', () => reported((r) => r.now?.id === 'red', mark));
    assert.ok(Math.abs(first.now.duration - 2) < 0.1);
    assert.equal(first.now.index, 0);
    const second = await until('blue on air', () => reported((r) => r.now?.id === 'blue', mark));
    assert.ok(second.t - first.t > 1800 && second.t - first.t < 2800, `${second.t - first.t} ms`);
    await sleep(200);
    assert.ok(near(await pixel(page, 10, 10), colours.blue), `${await pixel(page, 10, 10)}`);

    // A once cue pressed twice restarts in its own element and logs the first play cut short.
    await go({ kind: 'cue', id: 'goal' });
    await until('goal on air', async () => (await state()).now.id === 'goal');
    await page.evaluate(() => { document.querySelector('video.on[src*="media"]').dataset.first = '1'; });
    await sleep(500);
    mark = reports.length;
    await go({ kind: 'cue', id: 'goal' });
    const cut = await until('goal cut', () => reported((r) => r.ended?.id === 'goal', mark));
    assert.equal(cut.ended.cut, true);
    assert.ok(cut.ended.seconds > 0.4 && cut.ended.seconds < 2, `${cut.ended.seconds}`);
    await until('goal again', () => reported((r) => r.now?.id === 'goal', mark));
    assert.equal(await page.evaluate(() => document.querySelector('video.on').dataset.first), '1');
    assert.ok(near(await pixel(page, 10, 10), colours.green));
    const log = async () => (await app.api('/api/log', { since: 0 })).json.lines.map((l) => l.s);
    await until('the cut logged', async () => (await log()).some((l) => /^Playout: played Goal for 0\.\d s, cut short$/.test(l)));

    // The once cue ends and the loop carries on; a hold cue outlasts its length.
    await until('the loop after the cue', async () => (await state()).now.kind === 'loop', 5000);
    await go({ kind: 'cue', id: 'hold' });
    await until('hold on air', async () => (await state()).now.id === 'hold');
    mark = reports.length;
    await sleep(3000);
    assert.equal((await state()).now.id, 'hold');
    assert.equal(reported((r) => r.ended?.id === 'hold', mark), undefined);
    assert.ok(near(await pixel(page, 10, 10), colours.yellow));

    // Black.
    await go({ kind: 'black' });
    await until('black', async () => (await state()).now.kind === 'black');
    await sleep(100);
    assert.ok(near(await pixel(page, 10, 10), [0, 0, 0], 8));
    assert.equal(reported((r) => r.ended?.id === 'hold', mark).ended.cut, true);

    // A one-second cross-fade: half way from yellow to red both show.
    await go({ kind: 'cue', id: 'hold' });
    await until('hold on air', async () => (await state()).now.id === 'hold');
    show.output.fade = 1;
    await app.api('/api/playout/show', show);
    mark = reports.length;
    // Sampled in the page on every frame: a screenshot takes too long on a busy machine.
    const sampled = page.evaluate(() => new Promise((done) => {
      const samples = [];
      const end = performance.now() + 4000;
      const tick = () => {
        const o = [...document.querySelectorAll('video')].map((v) => Number(getComputedStyle(v).opacity));
        samples.push(o);
        const mixed = samples.some((x) => x.filter((y) => y > 0.3 && y < 0.7).length === 2);
        const settled = o.filter((y) => y > 0).length === 1;
        if (performance.now() < end && !(mixed && settled)) requestAnimationFrame(tick); else done(samples);
      };
      requestAnimationFrame(tick);
    }));
    await go({ kind: 'loop', index: 0 });
    await until('red fading in', () => reported((r) => r.now?.id === 'red', mark));
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('video.on')).transitionDuration), '1s');
    // Red at p over yellow at 1 − p: half way both show.
    const samples = await sampled;
    assert.ok(samples.some((o) => o.filter((x) => x > 0.3 && x < 0.7).length === 2), 'no frame showed both clips half way');
    assert.deepEqual(samples.at(-1).filter((x) => x > 0), [1], 'the fade ends with one clip fully shown');

    // A window smaller than the output shows the whole picture shrunk, and says so.
    await page.setViewportSize({ width: 200, height: 150 });
    const tag = page.locator('#tag');
    await tag.filter({ hasText: 'The output is 320 × 180 but this window is 200 × 150 px' }).waitFor();
    assert.equal(await tag.textContent(), 'Browser window: drag it onto the output screen, then go full screen. '
      + 'The output is 320 × 180 but this window is 200 × 150 px, so the picture is shown smaller.');
    const box = await page.locator('video.on').boundingBox();
    assert.deepEqual([box.x, box.y, box.width, box.height], [0, 0, 200, 112.5]);
    await until('the new size reported', async () => (await state()).output.w === 200);

    // The desk closes the output.
    await app.api('/api/playout/output/close');
    await page.getByText('The output was closed in Lumastrider. You can close this window.').waitFor();
    assert.equal(await page.locator('video').count(), 0);
    mark = reports.length;
    await sleep(2500);
    assert.equal(reports.length, mark, 'a closed page reports nothing');
  })));
