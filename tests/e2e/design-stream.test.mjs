// Frame streams through the API of the real program: raw RGBA frames in batches
// become RGB H.264 clips (with music when asked), checked with ffprobe and decoded sound.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';
import { makePNG } from './lib/png.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', file]);
  return JSON.parse(String(r.stdout)).streams;
}

// The largest absolute sample of each channel of a clip's sound.
function channelPeaks(file) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-map', '0:a', '-f', 's16le', '-ac', '2', '-'],
    { maxBuffer: 1 << 26 });
  const peaks = [0, 0];
  for (let i = 0; i + 4 <= r.stdout.length; i += 4) {
    peaks[0] = Math.max(peaks[0], Math.abs(r.stdout.readInt16LE(i)));
    peaks[1] = Math.max(peaks[1], Math.abs(r.stdout.readInt16LE(i + 2)));
  }
  return peaks;
}

// n frames of w × h RGBA, frame i filled with grey level i.
function frames(w, h, n, first = 0) {
  const b = Buffer.alloc(w * h * 4 * n);
  for (let i = 0; i < n; i++) b.fill(first + i, i * w * h * 4, (i + 1) * w * h * 4);
  return b;
}

describe('frame streams', () => {
  let env, app, designs;
  const send = async (id, body) => {
    const res = await env.ns.request(`/api/design/stream/frames?id=${id}`, {
      port: app.port, method: 'POST', body, headers: { 'X-Token': app.token, 'Content-Type': 'application/octet-stream' },
    });
    return { status: res.status, json: JSON.parse(res.body) };
  };
  const open = async (body) => {
    const res = await app.api('/api/design/stream/open', { name: 'Anim', fps: 50, ...body });
    assert.equal(res.status, 200, res.body);
    return res.json;
  };
  const close = (id, cancel = false) => app.api('/api/design/stream/close', { id, cancel });

  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    designs = path.join(env.dirs.docs, 'Lumastrider Designs');
  });
  after(() => env.cleanup());

  test('a clip closed early is padded to its length with its last frame', async () => {
    const s = await open({ w: 64, h: 16, frames: 50, design: '{"a":1}' });
    assert.deepEqual(Object.keys(s), ['id', 'path']);
    assert.match(s.id, /^[0-9a-f]{16}$/);
    assert.equal(s.path, path.join(designs, 'Anim', 'Anim_64x16.mov'));
    assert.deepEqual((await send(s.id, frames(64, 16, 10))).json, { sent: 10 });
    assert.deepEqual((await send(s.id, frames(64, 16, 10, 10))).json, { sent: 20 });
    assert.deepEqual((await send(s.id, Buffer.alloc(0))).json, { sent: 20 });
    const res = await close(s.id);
    assert.equal(res.status, 200, res.body);
    assert.deepEqual(Object.keys(res.json), ['folder', 'info', 'path']);
    assert.equal(res.json.folder, path.join(designs, 'Anim'));
    assert.equal(res.json.info.width, 64);
    const [v] = probe(s.path);
    assert.equal(v.codec_name, 'h264');
    assert.equal(v.profile, 'High 4:4:4 Predictive');
    assert.equal(v.pix_fmt, 'gbrp');
    assert.equal(v.nb_read_frames, '50');
    assert.equal(probe(s.path).length, 1);
    assert.equal(fs.readFileSync(path.join(designs, 'Anim', 'Anim.ribbon.json'), 'utf8'), '{"a":1}');
    assert.equal((await send(s.id, frames(64, 16, 1))).json.error, 'that clip has stopped; build it again');
  });

  test('partial frames, too many frames, no frames and cancel', async () => {
    const s = await open({ w: 8, h: 8, frames: 3, file: 'Parts' });
    const half = await send(s.id, frames(8, 8, 3).subarray(0, 8 * 8 * 4 * 2.5));
    assert.deepEqual(half, { status: 400, json: { error: "a frame didn't come through whole" } });
    assert.deepEqual((await send(s.id, Buffer.alloc(0))).json, { sent: 2 });
    assert.deepEqual((await send(s.id, frames(8, 8, 2))).json, { error: 'more frames came than the clip has' });
    assert.deepEqual((await send(s.id, Buffer.alloc(0))).json, { sent: 3 });
    const done = await close(s.id);
    assert.equal(done.status, 200, done.body);
    assert.equal(done.json.info.width, 8);
    assert.equal(done.json.info.height, 8);

    const empty = await open({ w: 8, h: 8, frames: 3, file: 'Empty' });
    assert.equal((await close(empty.id)).json.error, 'no frames came for the clip');
    assert.ok(!fs.existsSync(empty.path));

    const cancelled = await open({ w: 8, h: 8, frames: 3, file: 'Cancelled' });
    await send(cancelled.id, frames(8, 8, 1));
    assert.deepEqual((await close(cancelled.id, true)).json, { cancelled: true });
    assert.ok(!fs.existsSync(cancelled.path));
    assert.equal((await close(cancelled.id)).json.error, 'that clip has stopped; build it again');
  });

  test('bad opens answer their messages', async () => {
    const cases = [
      [{ w: 32769, h: 8, frames: 1 }, 'a ribbon must be between 8 × 8 and 32768 × 1080 pixels'],
      [{ w: 8, h: 8, fps: 0, frames: 1 }, 'the frame rate must be 1 to 120 fps'],
      [{ w: 8, h: 8, fps: 100, frames: 432000 }, 'a clip can be up to an hour long'],
      [{ w: 8, h: 8, frames: 1, music: { path: '/nowhere/Song.mp3' } },
        "can't find the music Song.mp3; pick it again, or untick Put the music in the files"],
      [{ w: 8, h: 8, frames: 1, music: { path: 'Song.mp3' } },
        "can't find the music Song.mp3; pick it again, or untick Put the music in the files"],
    ];
    for (const [body, want] of cases) {
      const res = await app.api('/api/design/stream/open', { name: 'Bad', fps: 50, ...body });
      assert.equal(res.json.error, want, JSON.stringify(body));
    }
    assert.equal((await send('0123456789abcdef', Buffer.alloc(0))).json.error, 'that clip has stopped; build it again');
  });

  test('music: the timecode channel is left out', async () => {
    const track = path.join(env.ns.dir, 'tone-right.wav');
    spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'anullsrc=r=48000:cl=mono', '-f', 'lavfi', '-i',
      'sine=f=440:r=48000', '-filter_complex', '[0][1]amerge=inputs=2', '-t', '2', track]);
    for (const [ltc, loud] of [[1, true], [2, false]]) {
      const s = await open({ w: 16, h: 8, frames: 25, file: `ltc${ltc}`, music: { path: track, from: 0.5, ltc } });
      await send(s.id, frames(16, 8, 25));
      const res = await close(s.id);
      assert.equal(res.status, 200, res.body);
      assert.equal(res.json.info.hasAudio, true);
      const [left, right] = channelPeaks(s.path);
      assert.equal(left > 1000, loud, `ltc ${ltc}: left ${left}`);
      assert.equal(right > 1000, loud, `ltc ${ltc}: right ${right}`);
      const a = probe(s.path).find((x) => x.codec_type === 'audio');
      assert.equal(a.codec_name, 'pcm_s16le');
      assert.equal(Number(a.duration), 0.5);
    }
  });

  test('two streams at once: one closes while the other stays open', async () => {
    const a = await open({ w: 16, h: 8, frames: 4, file: 'A' });
    const b = await open({ w: 16, h: 8, frames: 4, file: 'B' });
    await send(a.id, frames(16, 8, 2));
    await send(b.id, frames(16, 8, 2));
    assert.equal((await close(a.id)).status, 200);
    assert.deepEqual((await send(b.id, frames(16, 8, 2))).json, { sent: 4 });
    const res = await close(b.id);
    assert.equal(res.status, 200, res.body);
    assert.equal(probe(b.path)[0].nb_read_frames, '4');
  });

  test('wider than x264 allows: PNG-coded', async () => {
    const s = await open({ w: 16386, h: 8, frames: 2, file: 'Wide' });
    assert.deepEqual((await send(s.id, frames(16386, 8, 2))).json, { sent: 2 });
    const res = await close(s.id);
    assert.equal(res.status, 200, res.body);
    assert.equal(res.json.info.width, 16386);
    assert.equal(probe(s.path)[0].codec_name, 'png');
  });
});

describe('design work while a conversion runs', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
  });
  after(() => env.cleanup());

  test('builds and stream opens are refused; open streams go on', async () => {
    const s = (await app.api('/api/design/stream/open', { name: 'Early', w: 8, h: 8, fps: 50, frames: 2 })).json;
    const board = { venue: 'Arena', screen: 'Board', w: 1920, h: 1080, fps: 50, len: 600, on: true };
    const job = await app.api('/api/pattern/start', { screens: [board], pattern: { kind: 'grey' }, options: { format: 'mp4' } });
    assert.deepEqual(job.json, { ok: true });
    const busy = "files are still being made; build the design when they're done";
    const png = `data:image/png;base64,${makePNG(8, 8, () => [0, 0, 0, 255]).toString('base64')}`;
    assert.equal((await app.api('/api/design/build', { png })).json.error, busy);
    assert.equal((await app.api('/api/design/stream/open', { w: 8, h: 8, fps: 50, frames: 2 })).json.error, busy);
    const res = await env.ns.request(`/api/design/stream/frames?id=${s.id}`, {
      port: app.port, method: 'POST', body: Buffer.alloc(8 * 8 * 4 * 2), headers: { 'X-Token': app.token },
    });
    assert.deepEqual(JSON.parse(res.body), { sent: 2 });
    assert.equal((await app.api('/api/design/stream/close', { id: s.id })).status, 200);
    await app.api('/api/cancel');
    while ((await app.api('/api/status')).json.running) await sleep(100);
  });
});
