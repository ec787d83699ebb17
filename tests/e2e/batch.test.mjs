// Preview stills, thumbnails, batch checks and batch jobs of the real program, on small lavfi clips.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp, userDirs } from './lib/app.mjs';

// Makes a short test-pattern clip of w × h at fps frames a second.
function clip(file, w, h, fps, seconds) {
  execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', `testsrc2=s=${w}x${h}:r=${fps}:d=${seconds}`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-y', file]);
  return file;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls "/api/status" until the job has ended; returns the last answer.
async function finished(app, ms = 120000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const st = (await app.api('/api/status')).json;
    if (!st.running) return st;
    assert.ok(Date.now() < deadline, `job still running: ${JSON.stringify(st)}`);
    await sleep(100);
  }
}

// The width and height of a PNG from its IHDR chunk.
function pngSize(buf) {
  assert.equal(buf.subarray(1, 4).toString(), 'PNG');
  return [buf.readUInt32BE(16), buf.readUInt32BE(20)];
}

describe('thumbnails and batch checks', () => {
  let env, app, clips;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    clips = path.join(env.ns.dir, 'clips');
    fs.mkdirSync(clips);
  });
  after(() => env.cleanup());

  const get = (route, token = app.token) =>
    env.ns.request(`${route}${route.includes('?') ? '&' : '?'}t=${token}`, { port: app.port });

  test('a thumbnail is at most 160 high with an even width; no file, no frame', async () => {
    const wide = clip(path.join(clips, 'wide.mp4'), 642, 200, 25, 1);
    const res = await get(`/api/thumb?path=${encodeURIComponent(wide)}`);
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-type'], 'image/png');
    assert.equal(res.headers['cache-control'], 'no-store');
    assert.deepEqual(pngSize(res.bytes), [514, 160]);

    const small = clip(path.join(clips, 'small.mp4'), 96, 40, 25, 1);
    const res2 = await get(`/api/thumb?path=${encodeURIComponent(small)}&at=0.5`);
    assert.equal(res2.status, 200);
    assert.deepEqual(pngSize(res2.bytes), [96, 40]);

    fs.writeFileSync(path.join(clips, 'text.mp4'), 'not a video');
    for (const p of ['none.mp4', 'text.mp4', '.', '']) {
      const miss = await get(`/api/thumb?path=${encodeURIComponent(p && path.join(clips, p))}`);
      assert.equal(miss.status, 404, p);
      assert.equal(miss.body, 'no frame\n');
    }
    const bad = await get(`/api/thumb?path=${encodeURIComponent(wide)}`, 'wrong');
    assert.equal(bad.status, 403);
    assert.equal(bad.body, 'forbidden\n');
  });

  test('preview images of unknown shots answer 404; saving one says it has gone', async () => {
    const res = await get('/api/preview/image?id=1&page=0');
    assert.equal(res.status, 404);
    assert.equal(res.body, 'no preview\n');
    assert.equal((await get('/api/preview/image?id=1', 'wrong')).status, 403);
    const save = await app.api('/api/preview/save', { ID: 1, Page: 0 });
    assert.equal(save.status, 400);
    assert.deepEqual(save.json, { error: "that preview has gone; it's being updated" });
  });

  test('a preview renders, is fetched and saved; a fifth retires the first', async () => {
    const src = clip(path.join(clips, 'clip.mp4'), 160, 40, 25, 2);
    const body = (at) => ({ path: src, outDir: path.join(clips, 'no such folder'),
      screens: [{ venue: 'Arena', screen: 'Fascia', w: 640, h: 40, on: true }], options: { fit: 'center' }, at });
    const res = await app.api('/api/preview', body(-5));
    assert.equal(res.status, 200, res.body);
    assert.equal(res.json.id, 1);
    assert.equal(res.json.pages, 1);
    assert.equal(res.json.at, 0);
    assert.equal(res.json.duration, 2);
    assert.deepEqual(res.json.items.map((i) => [i.size, i.label, i.page]), [[{ w: 640, h: 40 }, 'Arena Fascia', 0]]);
    const page = await get('/api/preview/image?id=1&page=0');
    assert.equal(page.status, 200);
    assert.equal(page.headers['cache-control'], 'no-store');
    assert.deepEqual(pngSize(page.bytes), [1920, 1080]);

    // Saved next to the source, since the output folder doesn't exist, with the program's text chunks.
    const saved = await app.api('/api/preview/save', { id: 1, page: 0 });
    assert.deepEqual(saved.json, { path: path.join(clips, 'clip_PREVIEW_1920x1080.png') });
    const file = fs.readFileSync(saved.json.path);
    assert.deepEqual(pngSize(file), [1920, 1080]);
    assert.ok(file.includes('tEXtSoftware\0Lumastrider'));
    assert.equal(fs.statSync(saved.json.path).mode & 0o777, 0o644);

    // Beyond the longest output it renders at that length.
    assert.equal((await app.api('/api/preview', body(99))).json.at, 2);
    for (const id of [3, 4, 5]) assert.equal((await app.api('/api/preview', body(1))).json.id, id);
    assert.equal((await get('/api/preview/image?id=1&page=0')).status, 404);
    assert.deepEqual((await app.api('/api/preview/save', { id: 1, page: 0 })).json,
      { error: "that preview has gone; it's being updated" });
    for (const id of [2, 5]) assert.equal((await get(`/api/preview/image?id=${id}&page=0`)).status, 200);

    // A failing request stores nothing and the ids do not move.
    const none = await app.api('/api/preview', { ...body(0), screens: [] });
    assert.deepEqual(none.json, { error: 'tick at least one screen to make' });
    assert.equal((await app.api('/api/preview', body(0))).json.id, 6);
  });

  test('a batch check of a matching, a foreign and a missing file', async () => {
    const match = clip(path.join(clips, 'Promo 320x40.mp4'), 320, 40, 50, 2);
    const foreign = clip(path.join(clips, 'other.mp4'), 160, 90, 25, 1);
    const screens = [
      { venue: 'Arena', screen: 'Fascia', w: 320, h: 40, fps: 50, len: 2 },
      { venue: 'Arena', screen: 'Ring', w: 320, h: 40, fps: 25 },
      { venue: 'Arena', screen: 'Big', w: 640, h: 80 },
    ];
    const missing = path.join(clips, 'gone.mp4');
    const res = await app.api('/api/batch/check', { paths: [` "${match}" `, foreign, `'${missing}'`], screens });
    assert.equal(res.status, 200);
    assert.deepEqual(res.json.files, [
      { path: match, name: 'Promo 320x40.mp4', w: 320, h: 40, fps: 50, duration: 2, screens: [0, 1],
        problems: ['It’s 50 fps; Ring needs 25 fps.', 'It’s 2 s long; Ring needs 30 s.'] },
      { path: foreign, name: 'other.mp4', w: 160, h: 90, fps: 25, duration: 1, screens: [],
        problems: ['It’s 160 × 90, which isn’t one of this venue’s screens (320 × 40, 640 × 80).'] },
      { path: missing, name: 'gone.mp4', w: 0, h: 0, fps: 0, duration: 0, screens: [], error: 'File not found' },
    ]);
    const bad = await app.api('/api/batch/check', { paths: 'x' });
    assert.equal(bad.status, 400);
  });

  test('what a batch can stitch for a venue with full-length files', async () => {
    const defs = (await app.api('/api/batch/fulllength', { venue: 'Optus Stadium', files: [] })).json;
    assert.deepEqual(defs.sets, []);
    assert.deepEqual(defs.defs.map((d) => d.name), ['Field 360', 'Parapet 360', 'Parapet 360 (scrolling)']);
    const field = defs.defs[0];
    const files = field.tiles.map((t, i) => ({ path: `/made/Goal_${t.w}x${t.h}_${i}.mp4`, sizes: [t] }));
    const res = await app.api('/api/batch/fulllength', { venue: 'Optus Stadium', files });
    assert.equal(res.status, 200);
    const made = res.json.sets.find((s) => s.name === 'Field 360');
    assert.ok(made, JSON.stringify(res.json.sets));
    assert.deepEqual(made.striped, field.striped);
    assert.equal(made.files.length, field.tiles.length);
    const none = (await app.api('/api/batch/fulllength', { venue: 'Nowhere' })).json;
    assert.deepEqual(none, { defs: [], sets: [] });
  });
});

describe('batch jobs', () => {
  let env, app, dir;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    dir = path.join(env.ns.dir, 'clips');
    fs.mkdirSync(dir);
  });
  after(() => env.cleanup());

  const screens = [
    { venue: 'Arena', screen: 'Fascia', w: 320, h: 40, fps: 25, len: 1 },
    { venue: 'Arena', screen: 'Ring', w: 160, h: 40, fps: 25, len: 1, content: 'scrolling' },
  ];

  test('a batch makes each file in the batch folder beside its source', async () => {
    const direct = clip(path.join(dir, 'Promo 320x40.mp4'), 320, 40, 25, 1);
    const other = clip(path.join(dir, 'Wide.mp4'), 200, 50, 25, 1);
    const res = await app.api('/api/batch/start', {
      folder: 'Arena', options: { format: 'mp4' },
      items: [
        { path: ` "${direct}" `, screens: [screens[0]] },
        { path: other, screens: [screens[1]], convert: true, content: 'scrolling' },
        { path: path.join(dir, 'skipped.mp4'), screens: [] },
      ],
    });
    assert.deepEqual(res.json, { ok: true });
    const st = await finished(app);
    assert.deepEqual(st.outputs.map((o) => [o.status, o.error]), [['done', undefined], ['done', undefined]]);
    assert.deepEqual(fs.readdirSync(path.join(dir, 'Arena')).sort(), ['Promo_320x40.mp4', 'Wide_160x40.mp4']);
  });

  test('a batch that would overwrite a file or a source is refused before any folder is made', async () => {
    const a = clip(path.join(dir, 'Clip 320x40.mp4'), 320, 40, 25, 1);
    const b = clip(path.join(dir, 'Clip.mp4'), 320, 40, 25, 1);
    fs.mkdirSync(path.join(dir, 'Held'));
    const held = clip(path.join(dir, 'Held', 'Clip_320x40.mp4'), 320, 40, 25, 1);
    const cases = [
      [{ folder: 'Twice', items: [{ path: a, screens: [screens[0]] }, { path: b, screens: [screens[0]] }] },
        'Clip 320x40.mp4 and Clip.mp4 would both make Clip_320x40.mp4. Rename one of them first', 'Twice'],
      [{ folder: 'Held', items: [{ path: held, screens: [screens[0]] }, { path: a, screens: [screens[0]] }] },
        'Clip_320x40.mp4 would be written over by Clip 320x40.mp4. Move it out of the Held folder first'],
      [{ folder: '..', items: [{ path: a, screens: [] }] },
        'none of the ticked files have a screen at this venue to be made for', 'Lumastrider batch'],
      [{ folder: 'x', items: [] }, 'tick at least one file to make', 'x'],
      [{ folder: 'Gone', items: [{ path: path.join(dir, 'gone.mp4'), screens: [screens[0]] }] },
        'gone.mp4: file not found', 'Gone'],
      [{ folder: 'Hap', options: { format: 'hap' }, items: [{ path: a, screens: [{ ...screens[0], w: 322 }] }] },
        'Clip 320x40.mp4: Fascia is 322 × 40, and HAP needs a width and height that divide by 4. Tick MP4, MOV or ProRes as well', 'Hap'],
    ];
    for (const [body, error, folder] of cases) {
      const res = await app.api('/api/batch/start', body);
      assert.deepEqual(res.json, { error }, error);
      if (folder) assert.equal(fs.existsSync(path.join(dir, folder)), false, folder);
    }
    assert.deepEqual(fs.readdirSync(path.join(dir, 'Held')), ['Clip_320x40.mp4']);
  });
});

describe('batch pick', () => {
  let env;
  before(async () => { env = await setup(); });
  after(() => env.cleanup());

  test('the chosen files are checked; none chosen is cancelled', async () => {
    const file = path.join(env.ns.dir, 'Promo 320x40.mp4');
    clip(file, 320, 40, 25, 1);
    const screens = [{ venue: 'Arena', screen: 'Fascia', w: 320, h: 40, len: 1 }];
    const picked = await startApp(env.ns, env.dirs, { fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_OUT: file } });
    const res = await picked.api('/api/batch/pick', { screens });
    assert.equal(res.status, 200, res.body);
    assert.deepEqual(res.json, { files: [{ path: file, name: 'Promo 320x40.mp4', w: 320, h: 40, fps: 25, duration: 1, screens: [0] }] });
    await picked.api('/api/quit');
    await picked.exited;

    const dirs2 = userDirs(path.join(env.ns.dir, 'second'));
    const none = await startApp(env.ns, dirs2, { fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_EXIT: '1' } });
    assert.deepEqual((await none.api('/api/batch/pick', { screens })).json, { cancelled: true });
  });
});
