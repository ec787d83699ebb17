// Test patterns through the API of the real program: a small pattern job polled to
// its end, and PNG previews.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { root, setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function probeSize(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width,height',
    '-of', 'csv=p=0', file]);
  return String(r.stdout).trim();
}

// The width and height of a "data:image/png;base64," address, from its IHDR chunk.
function pngSize(dataUrl) {
  const prefix = 'data:image/png;base64,';
  assert.ok(dataUrl.startsWith(prefix));
  const png = Buffer.from(dataUrl.slice(prefix.length), 'base64');
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

// The RGB of pixel (x, y) of frame n of a video file.
function pixelAt(file, n, x, y) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${n}),format=rgb24,crop=1:1:${x}:${y}`, '-frames:v', '1',
    '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1']);
  assert.equal(r.status, 0, String(r.stderr));
  return [...r.stdout];
}

// The timecodes that libltc finds in the right channel of a file's sound.
function ltcOf(file) {
  const pcm = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-map', '0:a:0', '-af', 'pan=mono|c0=c1', '-ar', '48000',
    '-f', 's16le', 'pipe:1'], { maxBuffer: 1 << 28 });
  assert.equal(pcm.status, 0, String(pcm.stderr));
  const r = spawnSync(path.join(root, 'build', 'patterns', 'ltc_decode'), [], { input: pcm.stdout });
  assert.equal(r.status, 0, String(r.stderr));
  return String(r.stdout).trim().split('\n').filter(Boolean);
}

// The RGB of pixel (x, y) of a "data:image/png;base64," address.
function pngPixel(dataUrl, w, x, y) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-i', 'pipe:0', '-f', 'rawvideo', '-pix_fmt', 'rgb24', 'pipe:1'],
    { input: Buffer.from(dataUrl.split(',')[1], 'base64'), maxBuffer: 1 << 26 });
  assert.equal(r.status, 0, String(r.stderr));
  const i = (y * w + x) * 3;
  return [...r.stdout.subarray(i, i + 3)];
}

const board = (w, h) => ({ venue: 'Arena', screen: 'Board', w, h, fps: 25, len: 1, on: true });

describe('test patterns', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
  });
  after(() => env.cleanup());

  // Starts a pattern job and waits for it to end; returns the final status.
  async function runPatternJob(body) {
    const res = await app.api('/api/pattern/start', body);
    assert.deepEqual(res.json, { ok: true }, res.body);
    for (const deadline = Date.now() + 120000; ; await sleep(100)) {
      const st = (await app.api('/api/status')).json;
      if (!st.running) return st;
      assert.ok(Date.now() < deadline, JSON.stringify(st));
    }
  }

  test('two boards of one size that differ only in a zone get a file each; the dead pixel check steps white to black', async () => {
    const a = { ...board(640, 80), screen: 'A', gaps: [{ from: 200, to: 300 }] }, c = { ...board(640, 80), screen: 'C' };
    const st = await runPatternJob({
      folder: 'zones', screens: [a, c], pattern: { kind: 'deadpixel', stepSecs: 0.2 }, options: { format: 'mp4' },
    });
    assert.deepEqual(st.outputs.map((o) => [o.status, path.basename(o.path)]),
      [['done', 'Dead pixel check_640x80.mp4'], ['done', 'Dead pixel check_640x80_C.mp4']]);
    const folder = path.join(env.dirs.docs, 'Lumastrider Test patterns', 'zones');
    assert.deepEqual(fs.readdirSync(folder).sort(), ['Dead pixel check_640x80.mp4', 'Dead pixel check_640x80_C.mp4']);
    const [withZone, plain] = st.outputs.map((o) => o.path);
    for (const [file, x, n, want] of [[plain, 250, 4, 255], [plain, 250, 5, 0], [withZone, 100, 4, 255],
      [withZone, 250, 4, 0], [withZone, 100, 5, 0]]) {
      const px = pixelAt(file, n, x, 40);
      for (const v of px) assert.ok(Math.abs(v - want) <= 3, `${path.basename(file)} frame ${n} x ${x}: ${px}`);
    }
  });

  test('a sync pattern in MOV carries timecode from its start on the right channel and a timecode track', async () => {
    const st = await runPatternJob({
      folder: 'sync', screens: [{ ...board(640, 80), len: 2 }], pattern: { kind: 'sync', tcStart: '10:00:00:00' },
      options: { format: 'mov' },
    });
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    assert.match(o.spec, /^Sync and frame-drop test, LTC on the right channel · 25 fps · 2 s · MOV$/);
    const probe = JSON.parse(String(spawnSync('ffprobe', ['-v', 'error', '-show_entries',
      'stream=codec_type,codec_name,codec_tag_string,channels:stream_tags=timecode', '-of', 'json', o.path]).stdout));
    const audio = probe.streams.find((s) => s.codec_type === 'audio');
    assert.equal(audio.codec_name, 'pcm_s24le');
    assert.equal(audio.channels, 2);
    assert.ok(probe.streams.some((s) => s.codec_tag_string === 'tmcd' && s.tags?.timecode === '10:00:00:00'),
      JSON.stringify(probe.streams));
    const codes = ltcOf(o.path);
    assert.ok(codes.length >= 45, codes.join(' '));
    assert.equal(codes[0], '10:00:00:00');
    codes.forEach((c, i) => assert.equal(c, `10:00:0${Math.floor(i / 25)}:${String(i % 25).padStart(2, '0')}`));
  });

  test('a small pattern job runs in the job slot and writes its file in the pattern folder', async () => {
    const res = await app.api('/api/pattern/start', {
      folder: 'site', screens: [board(64, 32)], pattern: { kind: 'grey', noBadge: true }, options: { format: 'mp4' },
    });
    assert.deepEqual(res.json, { ok: true });
    let st;
    for (const deadline = Date.now() + 60000; ; await sleep(100)) {
      st = (await app.api('/api/status')).json;
      if (!st.running) break;
      assert.ok(Date.now() < deadline, JSON.stringify(st));
    }
    assert.equal(st.outputs.length, 1);
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    assert.equal(o.progress, 1);
    assert.deepEqual(o.screens, ['Arena Board']);
    assert.match(o.spec, /^Grey steps and ramps · 25 fps · 1 s · MP4$/);
    const folder = path.join(env.dirs.docs, 'Lumastrider Test patterns', 'site');
    assert.equal(path.dirname(o.path), folder);
    assert.deepEqual(fs.readdirSync(folder), [path.basename(o.path)]);
    assert.equal(probeSize(o.path), '64,32');
  });

  test('every kind previews its own picture', async () => {
    const green = [0, 255, 0], grey = [128, 128, 128];
    const cases = [
      [{ kind: 'test', colours: ['red'], colourSecs: 1, moveSecs: 2 }, [[2, 40, green], [0, 40, [255, 255, 255]]]],
      [{ kind: 'modules', moduleW: 80, moduleH: 40 }, [[10, 20, [215, 35, 35]], [90, 20, [30, 170, 60]]]],
      [{ kind: 'grid', moduleW: 80, moduleH: 40 }, [[2, 42, green], [13405, 42, [255, 0, 0]]]],
      [{ kind: 'deadpixel' }, [[5000, 40, [255, 255, 255]]]],
      [{ kind: 'grey' }, [[Math.floor((13408 * 5) / 11) + 10, 5, grey]]],
      [{ kind: 'sync' }, [[2, 40, green]]],
      [{ kind: 'uniform' }, [[5000, 40, grey]]],
      [{ kind: 'motion' }, [[2, 40, green], [500, 1, [90, 90, 90]]]],
      [{ kind: 'slate' }, [[10, 79, [40, 200, 240]], [13400, 79, [40, 40, 40]]]],
    ];
    for (const [pattern, pixels] of cases) {
      const res = await app.api('/api/pattern/preview', { screen: { ...board(13408, 80), len: 4 }, pattern });
      assert.equal(res.status, 200, res.body);
      assert.deepEqual(pngSize(res.json.png), [13408, 80]);
      for (const [x, y, want] of pixels) assert.deepEqual(pngPixel(res.json.png, 13408, x, y), want, `${pattern.kind} ${x},${y}`);
    }
  });

  test('a pattern is written in every file type', async () => {
    const st = await runPatternJob({
      folder: 'types', screens: [{ ...board(640, 80), len: 1 }], pattern: { kind: 'modules', moduleW: 80, moduleH: 80 },
      options: { format: 'mp4+mov+hap+prores' },
    });
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    const names = o.files.map((f) => path.basename(f));
    assert.deepEqual(names, ['Module map 80x80_640x80.mp4', 'Module map 80x80_640x80.mov', 'Module map 80x80_640x80_HAP.mov',
      'Module map 80x80_640x80_ProRes.mov']);
    const codecs = o.files.map((f) => String(spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
      'stream=codec_name', '-of', 'csv=p=0', f]).stdout).trim());
    assert.deepEqual(codecs, ['h264', 'h264', 'hap', 'prores']);
    for (const f of o.files) assert.equal(probeSize(f), '640,80');
  });

  test('a bad request answers its message unchanged', async () => {
    const res = await app.api('/api/pattern/start', { screens: [], pattern: { kind: 'grey' } });
    assert.equal(res.status, 400);
    assert.equal(res.json.error, 'tick at least one screen');
  });

  test('previews are PNG images, big screens shrunk to 2048 px, ribbons whole', async () => {
    for (const [w, h, want] of [[1920, 1080, [1920, 1080]], [3840, 2160, [2048, 1152]], [13408, 80, [13408, 80]]]) {
      const res = await app.api('/api/pattern/preview', { screen: board(w, h), pattern: { kind: 'grey' } });
      assert.equal(res.status, 200, res.body);
      assert.deepEqual(Object.keys(res.json), ['fps', 'png', 'secs']);
      assert.equal(res.json.fps, 25);
      assert.equal(res.json.secs, 1);
      assert.deepEqual(pngSize(res.json.png), want, `${w} × ${h}`);
    }
    // Above 2048 × 2048 pixels a preview is drawn at a shrunk size, quickly.
    const started = Date.now();
    const huge = await app.api('/api/pattern/preview', { screen: board(65536, 16384), pattern: { kind: 'motion' } });
    assert.equal(huge.status, 200, huge.body);
    assert.deepEqual(pngSize(huge.json.png), [4096, 1024]);
    assert.ok(Date.now() - started < 10000);
    const small = await app.api('/api/pattern/preview', { screen: board(4, 32), pattern: { kind: 'grey' } });
    assert.equal(small.json.error, 'no preview for this size');
  });
});
