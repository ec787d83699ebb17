// Preview stills, thumbnails and batch checks of the real program, on small lavfi clips.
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
