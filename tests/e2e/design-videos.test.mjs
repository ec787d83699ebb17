// Videos for designs through the real program: decodes into the cache, frames served by
// number while they come, uploads under free names, the decode budget, the cache cap
// and the file dialog.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ffmpeg = (...args) => execFileSync('ffmpeg', ['-v', 'error', '-y', ...args]);
const GiB = 2 ** 30;

describe('design videos', () => {
  let env, app, cache, long, short, rgba;
  const frame = (id, n, token = app.token) =>
    env.ns.request(`/api/design/video/frame?id=${id}&n=${n}${token ? `&t=${token}` : ''}`, { port: app.port });
  const status = async (run, id) => (await run.api(`/api/design/video/status?id=${id}`)).json;
  const ready = async (run, id) => {
    for (let i = 0; i < 600; i++) {
      const s = await status(run, id);
      if (s.done || s.error) return s;
      await sleep(100);
    }
    throw new Error('the decode did not end');
  };
  const decoders = async (run) => (await run.api('/api/log', { since: 0 })).json.lines
    .filter((l) => l.k === 'cmd' && l.s.includes('image2')).length;
  const upload = (run, name, body) => env.ns.request(`/api/design/video/upload?name=${encodeURIComponent(name)}&maxH=36`, {
    port: run.port, method: 'POST', body, headers: { 'X-Token': run.token, 'Content-Type': 'application/octet-stream' },
  }).then((r) => ({ status: r.status, json: JSON.parse(r.body) }));

  before(async () => {
    env = await setup();
    // Decodes start a little late, so that a frame can be asked for before it is there.
    const slow = path.join(env.ns.dir, 'ffmpeg');
    fs.writeFileSync(slow, '#!/bin/sh\ncase "$*" in *image2*) sleep 1.5;; esac\nexec ffmpeg "$@"\n', { mode: 0o755 });
    app = await startApp(env.ns, env.dirs, { env: { MOSAICOR_FFMPEG: slow } });
    cache = path.join(env.dirs.cache, 'Lumastrider', 'Designer videos');
    long = path.join(env.ns.dir, 'long.mp4');
    short = path.join(env.ns.dir, 'short.mp4');
    rgba = path.join(env.ns.dir, 'see-through.mov');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=64x36:rate=25', '-t', '400', '-pix_fmt', 'yuv420p', long);
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=64x36:rate=25', '-t', '2', '-pix_fmt', 'yuv420p', short);
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=size=64x36:rate=25,format=rgba', '-t', '1', '-c:v', 'png', rgba);
  });
  after(() => env.cleanup());

  test('a long source decodes its first 300 s, served frame by frame', async () => {
    const open = await app.api('/api/design/video/add', { path: ` "${long}" `, maxH: 1080 });
    assert.equal(open.status, 200, open.body);
    const clip = open.json;
    assert.match(clip.id, /^[0-9a-f]{20}$/);
    assert.deepEqual([clip.path, clip.name, clip.w, clip.h, clip.pw, clip.ph, clip.fps, clip.frames, clip.cut,
      clip.ext, clip.alpha, clip.codec], [long, 'long.mp4', 64, 36, 64, 36, 25, 7500, true, 'jpg', false, 'h264']);
    const early = await frame(clip.id, 0);
    assert.deepEqual([early.status, early.body.trim(), early.headers['retry-after']], [404, 'not ready', '1']);
    // A second open while it runs starts no second decoder.
    assert.equal((await app.api('/api/design/video/add', { path: long, maxH: 1080 })).json.id, clip.id);

    const end = await ready(app, clip.id);
    assert.deepEqual(end, { done: true, error: '', frames: 7500, made: 7500 });
    assert.equal(await decoders(app), 1);
    const first = await frame(clip.id, 0);
    assert.equal(first.status, 200);
    assert.equal(first.headers['content-type'], 'image/jpeg');
    assert.equal(first.headers['cache-control'], 'private, max-age=86400');
    const last = await frame(clip.id, 99999);
    assert.ok(last.bytes.equals(fs.readFileSync(path.join(cache, clip.id, '007499.jpg'))));
    const stored = JSON.parse(fs.readFileSync(path.join(cache, clip.id, 'done.json'), 'utf8'));
    assert.deepEqual([stored.done, stored.made], [true, 7500]);
    const probe = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=width,height,codec_name',
      '-of', 'csv=p=0', path.join(cache, clip.id, '000100.jpg')], { encoding: 'utf8' });
    assert.equal(probe.trim(), 'mjpeg,64,36');

    for (const [q, code, text] of [['n=-1', 400, 'which frame?'], ['n=x', 400, 'which frame?'],
      ['n=', 400, 'which frame?']]) {
      const r = await env.ns.request(`/api/design/video/frame?id=${clip.id}&${q}&t=${app.token}`, { port: app.port });
      assert.deepEqual([r.status, r.body.trim()], [code, text], q);
    }
    assert.deepEqual([(await frame('0'.repeat(20), 0)).status, (await frame('0'.repeat(20), 0)).body.trim()],
      [404, "that video isn't open; add it again"]);
    assert.equal((await frame(clip.id, 0, '')).status, 403);
  });

  test('a touched source is a new decode; a see-through one decodes as PNG', async () => {
    const a = (await app.api('/api/design/video/add', { path: short, maxH: 36 })).json;
    await ready(app, a.id);
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(short, later, later);
    const b = (await app.api('/api/design/video/add', { path: short, maxH: 36 })).json;
    assert.notEqual(b.id, a.id);
    assert.deepEqual(await ready(app, b.id), { done: true, error: '', frames: 50, made: 50 });

    const see = (await app.api('/api/design/video/add', { path: rgba, maxH: 0 })).json;
    assert.deepEqual([see.alpha, see.ext, see.codec], [true, 'png', 'png']);
    await ready(app, see.id);
    const f = await frame(see.id, 3);
    assert.equal(f.headers['content-type'], 'image/png');
    assert.equal(f.bytes.subarray(1, 4).toString(), 'PNG');

    const refused = [[{ path: '  ' }, 'no video given'], [{ path: env.ns.dir }, `can't find the video ${env.ns.dir}`],
      [{ path: 'short.mp4' }, "can't find the video short.mp4"]];
    for (const [body, error] of refused) {
      assert.deepEqual((await app.api('/api/design/video/add', body)).json, { error });
    }
  });

  test('uploads take free names and never replace a file', async () => {
    const body = fs.readFileSync(short);
    const names = [];
    for (let i = 0; i < 3; i++) {
      const r = await upload(app, 'clip.MP4', body);
      assert.equal(r.status, 200, JSON.stringify(r.json));
      names.push(r.json.name);
    }
    assert.deepEqual(names, ['clip.mp4', 'clip (2).mp4', 'clip (3).mp4']);
    const videos = path.join(env.dirs.docs, 'Lumastrider Designs', 'Videos');
    assert.deepEqual(fs.readdirSync(videos).sort(), ['clip (2).mp4', 'clip (3).mp4', 'clip.mp4']);
    assert.ok(fs.readFileSync(path.join(videos, 'clip (3).mp4')).equals(body));
    assert.deepEqual((await upload(app, 'clip', body)).json,
      { error: 'the video needs a name with its type at the end, like .mp4 or .mov' });
    assert.equal(fs.readdirSync(videos).length, 3);
  });

  test('a decode past its budget stops there; the cache is kept under its cap', async () => {
    const env2 = await setup();
    try {
      const run = await startApp(env2.ns, env2.dirs,
        { fakeTools: true, env: { DISPLAY: ':99', LS_VIDEO_BUDGET: '200000', FAKE_ZENITY_OUT: rgba } });
      const cache2 = path.join(env2.dirs.cache, 'Lumastrider', 'Designer videos');
      const clip = (await run.api('/api/design/video/add', { path: long, maxH: 36 })).json;
      const end = await ready(run, clip.id);
      assert.equal(end.done, true);
      assert.ok(end.made > 0 && end.made < 7500, JSON.stringify(end));
      assert.equal(end.frames, end.made);
      assert.match(end.note, /too big to keep whole/);
      const lines = (await run.api('/api/log', { since: 0 })).json.lines;
      assert.ok(lines.some((l) => l.k === 'warn' && l.s.includes('too big to keep whole')));

      // Old closed folders of 13 GiB in all, plus the open clip's folder made to look oldest.
      const old = Date.now() / 1000 - 86400;
      for (const [i, key] of ['a', 'b', 'c', 'd'].entries()) {
        const dir = path.join(cache2, key.repeat(20));
        fs.mkdirSync(dir);
        execFileSync('truncate', ['-s', String(3.25 * GiB), path.join(dir, '000000.jpg')]);
        fs.utimesSync(dir, old + i, old + i);
      }
      execFileSync('truncate', ['-s', String(GiB), path.join(cache2, clip.id, 'big')]);
      fs.utimesSync(path.join(cache2, clip.id), old - 100, old - 100);
      const other = (await run.api('/api/design/video/add', { path: short, maxH: 36 })).json;
      await ready(run, other.id);
      let left = [];
      for (let i = 0; i < 50; i++) {
        left = fs.readdirSync(cache2).sort();
        if (!left.includes('a'.repeat(20))) break;
        await sleep(100);
      }
      // 14 GiB in all: the oldest closed folder goes, the open one stays although older.
      assert.deepEqual(left, [clip.id, other.id, 'b'.repeat(20), 'c'.repeat(20), 'd'.repeat(20)].sort());

      // The file dialog opens what it gives.
      const picked = await run.api('/api/design/video/pick', { maxH: 36 });
      assert.deepEqual([picked.status, picked.json.name], [200, 'see-through.mov']);
    } finally {
      env2.cleanup();
    }
  });
});
