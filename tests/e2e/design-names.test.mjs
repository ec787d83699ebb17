// Names crawls through the real program: the clip checked with ffprobe and its decoded
// frames, cancel, one build at a time, and the background's checks.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';
import { makePNG } from './lib/png.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const dataURL = (png) => `data:image/png;base64,${png.toString('base64')}`;
const solid = (w, h, rgba) => dataURL(makePNG(w, h, () => rgba));

function frameCount(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', file]);
  return JSON.parse(String(r.stdout)).streams[0];
}

// The raw RGB bytes of one frame of a clip.
function frameRGB(file, n) {
  return spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${n})`, '-frames:v', '1',
    '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 1 << 26 }).stdout;
}
const near = (px, want) => px.every((v, i) => Math.abs(v - want[i]) <= 3);

describe('names crawls', () => {
  let env, app, designs;
  const request = (body) => ({
    name: 'Crew', folder: '', design: '{"v":1}', names: ['Ann', 'Bob'],
    chunks: [solid(500, 40, [255, 0, 0, 255]), solid(500, 40, [0, 0, 255, 255])],
    background: solid(600, 40, [0, 128, 0, 255]), window: 600, speed: 300, loop: false, ...body,
  });

  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    designs = path.join(env.dirs.docs, 'Lumastrider Designs');
  });
  after(() => env.cleanup());

  test('once through: the strip crosses the background in whole seconds', async () => {
    const res = await app.api('/api/design/names', request({}));
    assert.equal(res.status, 200, res.body);
    const folder = path.join(designs, 'Crew');
    const clip = path.join(folder, 'Crew_names.mov');
    assert.equal(res.json.length, 6);
    assert.equal(Math.round(res.json.speed * 100) / 100, 266.67);
    assert.deepEqual(Object.keys(res.json),
      ['background', 'crawl', 'design', 'edgePad', 'folder', 'info', 'length', 'level', 'scroll', 'speed']);
    assert.deepEqual([res.json.background, res.json.folder, res.json.crawl, res.json.edgePad],
      ['#008000', folder, true, true]);
    assert.deepEqual(res.json.scroll, { scrolling: true, direction: 'left', speed: res.json.speed, seamless: false, share: 1 });
    assert.equal(res.json.info.path, clip);

    const s = frameCount(clip);
    assert.deepEqual([s.codec_name, s.width, s.height, s.nb_read_frames, s.r_frame_rate], ['h264', 600, 40, '300', '50/1']);
    for (const n of [0, 299]) {
      const f = frameRGB(clip, n);
      for (const x of [0, 300, 599]) assert.ok(near([...f.subarray(x * 3, x * 3 + 3)], [0, 128, 0]), `frame ${n} x ${x}`);
    }
    // Frame 150: offset round(1600 × 150 ÷ 299) − 600 = 203, so column 100 shows strip
    // column 303 (red) and column 400 strip column 603 (blue).
    const mid = frameRGB(clip, 150);
    assert.ok(near([...mid.subarray(300, 303)], [255, 0, 0]));
    assert.ok(near([...mid.subarray(1200, 1203)], [0, 0, 255]));
    assert.equal(fs.readFileSync(path.join(folder, 'Crew_names.txt'), 'utf8'), 'Ann\r\nBob\r\n');
    assert.equal(fs.readFileSync(path.join(folder, 'Crew.ribbon.json'), 'utf8'), '{"v":1}');
  });

  test('a build can be cancelled; a second one is refused at once while it runs', async () => {
    const long = app.api('/api/design/names', request({ name: 'Long', speed: 5 }));
    let progress;
    for (let i = 0; i < 200; i++) {
      progress = (await app.api('/api/design/names/progress')).json;
      if (progress.running && progress.done > 0) break;
      await sleep(50);
    }
    assert.equal(progress.running, true);
    const began = Date.now();
    const second = await app.api('/api/design/names', request({ name: 'Other' }));
    assert.deepEqual(second.json, { error: 'a names clip is already being built' });
    assert.ok(Date.now() - began < 2000);
    assert.ok((await app.api('/api/design/names/progress')).json.done >= progress.done);

    assert.deepEqual((await app.api('/api/design/names/cancel')).json, {});
    assert.deepEqual((await long).json, { cancelled: true });
    assert.equal((await app.api('/api/design/names/progress')).json.running, false);
    const folder = path.join(designs, 'Long');
    assert.deepEqual(fs.readdirSync(folder).sort(), ['Long.ribbon.json', 'Long_names.txt']);
    assert.equal(fs.existsSync(path.join(designs, 'Other')), false);
    assert.deepEqual((await app.api('/api/design/names/cancel')).json, {});
  });

  test('a looping crawl wider than H.264 allows is written with PNG frames', async () => {
    const res = await app.api('/api/design/names', request({
      name: 'Wide', window: 16400, loop: true, speed: 2000, names: [],
      chunks: [solid(1000, 8, [255, 255, 255, 128])], background: solid(16400, 8, [0, 0, 200, 255]),
    }));
    assert.equal(res.status, 200, res.body);
    assert.deepEqual([res.json.length, res.json.speed, res.json.scroll.seamless], [1, 1000, true]);
    const clip = path.join(designs, 'Wide', 'Wide_names.mov');
    const s = frameCount(clip);
    assert.deepEqual([s.codec_name, s.width, s.height, s.nb_read_frames], ['png', 16400, 8, '50']);
    // Half-white over blue, premultiplied: 128 + 0 and 128 + round(200 × 127 ÷ 255).
    const f = frameRGB(clip, 0);
    assert.deepEqual([...f.subarray(0, 3)], [128, 128, 228]);
    assert.deepEqual([...f.subarray(15000 * 3, 15000 * 3 + 3)], [128, 128, 228]);
    assert.equal(fs.existsSync(path.join(designs, 'Wide', 'Wide_names.txt')), false);
  });

  test('the background must be as wide as an even window of at least 16 px', async () => {
    for (const w of [17, 8]) {
      const res = await app.api('/api/design/names', request({ window: w, background: solid(w, 40, [0, 0, 0, 255]) }));
      assert.deepEqual(res.json, { error: "the background didn't come through" }, String(w));
    }
    const res = await app.api('/api/design/names', request({ background: solid(600, 41, [0, 0, 0, 255]) }));
    assert.deepEqual(res.json, { error: "the background didn't come through" });
    assert.deepEqual((await app.api('/api/design/names', request({ chunks: [] }))).json, { error: 'add some names first' });
  });
});
