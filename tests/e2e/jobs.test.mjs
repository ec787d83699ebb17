// Conversion jobs through the API of the real program: start, poll "/api/status",
// cancel, failures and full-length files, with small lavfi-made sources.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ffmpeg(args) {
  const r = spawnSync('ffmpeg', ['-hide_banner', '-nostdin', '-y', '-loglevel', 'error', ...args]);
  assert.equal(r.status, 0, String(r.stderr));
}

function probeSize(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'stream=width,height',
    '-of', 'csv=p=0', file]);
  return String(r.stdout).trim();
}

// Polls "/api/status" until the job has ended; returns the last answer.
async function finished(app, ms = 120000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const st = (await app.api('/api/status')).json;
    if (!st.running) return st;
    if (Date.now() > deadline) throw new Error(`job still running: ${JSON.stringify(st)}`);
    await sleep(100);
  }
}

describe('conversion jobs', () => {
  let env, app, src, tmp;
  before(async () => {
    env = await setup();
    tmp = path.join(env.ns.dir, 'tmp');
    fs.mkdirSync(tmp);
    src = path.join(env.ns.dir, 'clip.mov');
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=64x32:r=10:d=2', '-c:v', 'mpeg4', src]);
    app = await startApp(env.ns, env.dirs, { env: { TMPDIR: tmp } });
  });
  after(() => env.cleanup());

  test('before any job the slot has no records, and cancel changes nothing', async () => {
    const st = (await app.api('/api/status')).json;
    assert.equal(st.running, false);
    assert.equal(st.outputs, null);
    assert.equal(typeof st.now, 'number');
    assert.equal('started' in st, false);
    assert.deepEqual((await app.api('/api/cancel')).json, { ok: true });
    assert.equal((await app.api('/api/status')).json.outputs, null);
  });

  test('probe answers the source with its detections', async () => {
    const res = await app.api('/api/probe', { path: `  "${src}" ` });
    assert.equal(res.status, 200, res.body);
    assert.deepEqual(Object.keys(res.json), ['info', 'background', 'scroll', 'level']);
    assert.equal(res.json.info.width, 64);
    assert.match(res.json.background, /^#[0-9A-Fa-f]{6}$/);
    assert.equal((await app.api('/api/probe', { path: '/no/such.mov' })).json.error, "can't find that file");
  });

  test('a custom size made as MOV and MP4 ends done with its weight, then its preview video', async () => {
    const out = path.join(env.ns.dir, 'custom');
    fs.mkdirSync(out);
    const res = await app.api('/api/start', {
      path: src, outDir: out, sizes: [{ w: 128, h: 32 }], previewVideo: true, options: { format: 'mov+mp4', fps: 10 },
    });
    assert.deepEqual(res.json, { ok: true });
    const st = await finished(app);
    assert.equal(st.outputs.length, 2);
    const pv = st.outputs[1];
    assert.equal(pv.status, 'done', JSON.stringify(pv));
    assert.equal(pv.weight, 0.5 * 1920 * 1080 * 10 * 2);
    assert.deepEqual(pv.files.map((f) => path.basename(f)), ['clip_PREVIEW_1920x1080.mp4']);
    assert.equal(probeSize(pv.path), '1920,1080');
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    assert.equal(o.progress, 1);
    assert.equal(o.weight, 128 * 32 * 10 * 2);
    assert.equal(o.mode, 'center');
    assert.equal(o.stage, 'Rendering whole tiles');
    assert.deepEqual(o.files.map((f) => path.basename(f)), ['clip_128x32.mp4', 'clip_128x32.mov']);
    assert.equal(o.path, o.files[0]);
    for (const f of o.files) assert.equal(probeSize(f), '128,32');
    assert.ok(st.finished >= st.started);
  });

  test('two boards of one size share a target: copies are identical, with stripped versions', async () => {
    const out = path.join(env.ns.dir, 'shared');
    fs.mkdirSync(out);
    const screens = ['A', 'B'].map((s) => ({ venue: 'Arena', screen: s, w: 128, h: 32, on: true }));
    const res = await app.api('/api/start', {
      path: src, outDir: out, screens, stripped: true, options: { format: 'mp4', fps: 10, fileNames: 'venue' },
    });
    assert.deepEqual(res.json, { ok: true });
    const st = await finished(app);
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    assert.deepEqual(o.screens, ['Arena A', 'Arena B']);
    assert.equal(o.files.length, 4);
    const [a, b, sa, sb] = o.files;
    assert.deepEqual(fs.readFileSync(a), fs.readFileSync(b));
    assert.deepEqual(fs.readFileSync(sa), fs.readFileSync(sb));
    assert.match(path.basename(sa), /_STRIPPED_1920x1080\.mp4$/);
    assert.equal(probeSize(sa), '1920,1080');
    assert.equal(o.weight, 128 * 32 * 10 * 2 + 0.6 * 1920 * 1080 * 10 * 2);
  });

  test('a second start is refused, and cancel ends a long job with nothing partial left', async () => {
    const out = path.join(env.ns.dir, 'long');
    fs.mkdirSync(out);
    const body = {
      path: src, outDir: out, sizes: [{ w: 3840, h: 1080 }, { w: 1920, h: 1080 }], previewVideo: true,
      options: { format: 'mov', fps: 30, duration: 600, timecode: 'all' },
    };
    assert.deepEqual((await app.api('/api/start', body)).json, { ok: true });
    for (let i = 0; i < 100; i++) {
      const st = (await app.api('/api/status')).json;
      if (st.outputs[0].status === 'running' && st.outputs[0].progress > 0) break;
      await sleep(100);
    }
    const again = await app.api('/api/start', body);
    assert.equal(again.status, 400);
    assert.equal(again.json.error, 'a conversion is already running');

    assert.deepEqual((await app.api('/api/cancel')).json, { ok: true });
    const st = await finished(app, 20000);
    assert.deepEqual(st.outputs.map((o) => [o.status, o.error]), [
      ['error', 'cancelled'], ['error', 'cancelled'], ['error', 'cancelled'],
    ]);
    assert.deepEqual(fs.readdirSync(out), []);
    assert.deepEqual(fs.readdirSync(tmp), []);
  });

  test('levelling first notes it on the output and leaves no temporary copy', async () => {
    const out = path.join(env.ns.dir, 'level');
    fs.mkdirSync(out);
    const res = await app.api('/api/start', {
      path: src, outDir: out, sizes: [{ w: 128, h: 32 }], options: { format: 'mp4', fps: 10, level: true, fit: 'center' },
    });
    assert.deepEqual(res.json, { ok: true });
    const o = (await finished(app)).outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    assert.match(o.note, /^Repeated logos /);
    assert.deepEqual(fs.readdirSync(tmp), []);
  });

  test('a failed output leaves older files alone and stops the preview video', async () => {
    const out = path.join(env.ns.dir, 'failing');
    fs.mkdirSync(path.join(out, 'clip_128x32.mp4'), { recursive: true });
    const older = path.join(out, 'clip_128x32_STRIPPED_1920x1080.mp4');
    fs.writeFileSync(older, 'an older deliverable');
    const res = await app.api('/api/start', {
      path: src, outDir: out, sizes: [{ w: 128, h: 32 }], previewVideo: true, stripped: true,
      options: { format: 'mp4', fps: 10 },
    });
    assert.deepEqual(res.json, { ok: true });
    const st = await finished(app);
    const [o, pv] = st.outputs;
    assert.equal(o.status, 'error');
    assert.match(o.error, /^can't save clip_128x32\.mp4: /);
    assert.equal(pv.status, 'error');
    assert.equal(pv.error, "Not made, because a file above wasn't made");
    assert.deepEqual(pv.screens, ['Preview video']);
    assert.ok(fs.statSync(path.join(out, 'clip_128x32.mp4')).isDirectory());
    assert.equal(fs.readFileSync(older, 'utf8'), 'an older deliverable');
    assert.deepEqual(fs.readdirSync(out).sort(), ['clip_128x32.mp4', 'clip_128x32_STRIPPED_1920x1080.mp4']);
  });

  test('a full-length pick makes the striped file; picks that cannot be made are refused', async () => {
    const out = path.join(env.ns.dir, 'full');
    fs.mkdirSync(out);
    const field = { venue: 'Optus Stadium', screen: 'Field', w: 3122, h: 108, on: true };
    const start = (fullLengths) => app.api('/api/start', {
      path: src, outDir: out, screens: [field], fullLengths, options: { format: 'mp4', fps: 5, duration: 1 },
    });
    assert.equal((await start([{ venue: 'Optus Stadium', name: 'Roof' }])).json.error, 'Optus Stadium has no Roof');
    assert.equal((await start([{ venue: 'Optus Stadium', name: 'Parapet 360' }])).json.error,
      'The Optus Stadium Parapet 360 is put together from the 1380 × 48 and 1764 × 48 tiles. Tick those screens too');

    assert.deepEqual((await start([{ venue: 'Optus Stadium', name: 'Field 360' }])).json, { ok: true });
    const st = await finished(app);
    assert.equal(st.outputs.length, 2);
    const full = st.outputs[1];
    assert.equal(full.status, 'done', JSON.stringify(full));
    assert.deepEqual(full.size, { w: 14868, h: 324 });
    assert.deepEqual(full.screens, ['Field 360']);
    assert.equal(full.source, 'clip.mov');
    assert.equal(full.spec, '5 fps · 1 s · MP4 · 34,344 × 108 striped into 3 rows');
    assert.match(path.basename(full.path), /_FIELD360_STRIPED_14868x324\.mp4$/);
    assert.equal(probeSize(full.path), '14868,324');
  });
});
