// NDI output through the real program and the stand-in runtime (tests/e2e/lib/ndi.mjs):
// the runtime missing, copied in while the program runs, too old, not starting, a
// refused source; and a two-colour loop sent as NDI frames with its rate, stride, first
// pixels, watchers, renames, a fade and the plays it logs without an output page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';
import { fakeSourceName, ndiCalls, ndiFolders, ndiFrames } from './lib/ndi.mjs';
import { loadedLimit, sleep, until } from './lib/wait.mjs';

// A 320 × 180 clip of one colour, 1 s at 25 fps.
function clip(dir, colour) {
  const file = path.join(dir, `${colour}.mp4`);
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `color=${colour}:s=320x180:r=25:d=1`,
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', file]);
  return file;
}

// The colour a frame's first pixel (B, G, R, X in hex) is nearest to.
function colourOf(first) {
  const [b, g, r] = [0, 2, 4].map((i) => parseInt(first.slice(i, i + 2), 16));
  const named = { red: [255, 0, 0], blue: [0, 0, 255], lime: [0, 255, 0], black: [0, 0, 0] };
  let best = 'other', dist = 60 * 60 * 3;
  for (const [name, [R, G, B]] of Object.entries(named)) {
    const d = (r - R) ** 2 + (g - G) ** 2 + (b - B) ** 2;
    if (d < dist) [best, dist] = [name, d];
  }
  return best;
}

async function withApp(env, fn) {
  const { ns, dirs, cleanup } = await setup();
  try {
    const ndi = ndiFolders(ns.dir);
    const app = await startApp(ns, dirs, { env: { ...ndi.env, ...env } });
    app.state = async () => (await app.api('/api/playout/state')).json;
    app.send = (body) => app.api('/api/playout/send', body);
    await fn({ app, ndi, dirs, ns });
  } finally {
    await cleanup();
  }
}

test('a runtime missing, then copied in while the program runs', { timeout: loadedLimit + 30000 }, () => withApp({}, async ({ app, ndi }) => {
  const missing = "The NDI Runtime isn't installed on this computer";
  const res = await app.send({ ndi: true });
  assert.equal(res.status, 400);
  assert.deepEqual(res.json, { error: `NDI: ${missing}` });
  const before = (await app.state()).send;
  assert.equal(before.ndiWhy, missing);
  assert.equal(before.ndiOK, undefined);
  assert.ok(before.ndiURL.startsWith('https://'));
  assert.deepEqual(before.ndi, { on: false, watching: 0 });

  ndi.place('complete', ndi.v5, 'libndi.so.5');
  const t0 = Date.now();
  const found = await until('the runtime found', async () => {
    const s = (await app.state()).send;
    return s.ndiOK && s;
  }, 6000, 100);
  assert.ok(Date.now() - t0 <= 5500, `${Date.now() - t0} ms`);
  assert.equal(found.ndiOK, 'fake 6.0');
  assert.equal(found.ndiWhy, undefined);
}));

test('a runtime too old or not starting, and a refused source', { timeout: loadedLimit + 30000 }, () =>
  withApp({ LS_FAKE_NDI_REFUSE: 'Lumastrider' }, async ({ app, ndi }) => {
    const cases = [
      ['old', (p) => `Couldn't open the NDI Runtime (${p}): it's older than NDI 5`],
      ['nostart', (p) => `Couldn't open the NDI Runtime (${p}): NDI couldn't start on this computer (its processor may be too old for NDI)`],
      ['complete', () => "NDI couldn't start a source with that name"],
    ];
    for (const [variant, message] of cases) {
      const p = ndi.place(variant);
      const res = await app.send({ ndi: true });
      assert.equal(res.status, 400, variant);
      assert.deepEqual(res.json, { error: `NDI: ${message(p)}` }, variant);
    }
    const s = await until('the runtime probed again', async () => {
      const send = (await app.state()).send;
      return send.ndiOK && send;
    }, 6000, 100);
    assert.equal(s.ndiOK, 'fake 6.0');
    assert.equal(s.ndi.on, false);
  }));

test('a two-colour loop goes out as NDI frames', { timeout: loadedLimit + 180000 }, () =>
  withApp({ LS_FAKE_NDI_WATCHERS: '2' }, async ({ app, ndi, dirs }) => {
    ndi.place('complete');
    const files = Object.fromEntries(['red', 'blue', 'lime'].map((c) => [c, clip(dirs.home, c)]));
    const item = (id, mode) => ({ id, name: id, files: { R: files[id] }, mode });
    const show = (await app.state()).show;
    show.output = { ...show.output, w: 320, h: 180, fps: 50, fade: 0 };
    show.ribbons = [{ name: 'R', w: 320, h: 180, x0: 0, y: 0 }];
    show.loop = [item('red'), item('blue')];
    show.cues = [item('lime', 'hold')];
    assert.equal((await app.api('/api/playout/show', show)).status, 200);
    await until('the clips prepared', async () => {
      const p = (await app.state()).prep;
      return ['red', 'blue', 'lime'].every((id) => p[id]?.status === 'ready');
    }, 90000, 200);
    assert.equal((await app.api('/api/playout/go', { kind: 'loop', index: 0 })).status, 200);

    const on = await app.send({ ndi: true });
    assert.equal(on.status, 200, on.body);
    const name = fakeSourceName('Lumastrider');
    const sending = await until('the figures counted', async () => {
      const s = (await app.state()).send;
      return s.ndi.watching === 2 && s.fps && s;
    });
    assert.deepEqual(sending.ndi, { on: true, name, watching: 2 });

    // 3 s of frames.
    const from = ndiFrames(ndi.frames).length;
    await sleep(3000);
    const frames = ndiFrames(ndi.frames).slice(from);
    assert.ok(Math.abs(frames.length - 150) <= 8, `${frames.length} frames in 3 s`);
    for (const f of frames) {
      assert.deepEqual([f.w, f.h, f.fourcc, f.rate, f.stride, f.timecode, f.format],
        [320, 180, 'BGRX', '50000/1000', 1280, '9223372036854775807', 1]);
    }
    const fps = (await app.state()).send.fps;
    assert.ok(fps > 47 && fps < 53, `fps ${fps}`);
    // Red and blue take turns, a second each.
    const runs = [];
    for (const f of frames) {
      const c = colourOf(f.first);
      if (runs.at(-1)?.c === c) runs.at(-1).n++;
      else runs.push({ c, n: 1 });
    }
    assert.ok(runs.every((r) => r.c === 'red' || r.c === 'blue'), JSON.stringify(runs));
    assert.ok(runs.length >= 3, JSON.stringify(runs));
    for (const r of runs.slice(1, -1)) assert.ok(Math.abs(r.n - 50) <= 3, JSON.stringify(runs));

    // Renamed while on: a new source; the same name once cleaned changes nothing.
    assert.equal((await app.send({ ndiName: 'North (Bowl)' })).status, 200);
    assert.equal((await app.state()).send.ndi.name, fakeSourceName('North Bowl'));
    assert.equal((await app.send({ ndiName: '(North Bowl)\t' })).status, 200);
    assert.deepEqual(ndiCalls(ndi.calls).map((l) => l.replace(/ groups.*/, '')), [
      'create Lumastrider', `destroy ${name}`, 'create North Bowl',
    ]);

    // A cross-fade of 0.5 s to a held cue: the first pixel goes from red or blue to lime
    // step by step over about 25 frames.
    show.output.fade = 0.5;
    show.output.ndiName = 'North Bowl';
    assert.equal((await app.api('/api/playout/show', show)).status, 200);
    const mark = ndiFrames(ndi.frames).length;
    assert.equal((await app.api('/api/playout/go', { kind: 'cue', id: 'lime' })).status, 200);
    await sleep(1500);
    const fade = ndiFrames(ndi.frames).slice(mark).map((f) => f.first);
    const g = fade.map((p) => parseInt(p.slice(2, 4), 16));
    const start = g.findIndex((v) => v > 16);
    const end = g.findIndex((v) => v >= 250);
    assert.ok(start >= 0 && end > start, fade.join(' '));
    assert.ok(Math.abs(end - start - 25) <= 4, `${end - start} frames of fade: ${fade.join(' ')}`);
    for (let i = start + 1; i <= end; i++) assert.ok(g[i] >= g[i - 1], `green falls at ${i}: ${fade.join(' ')}`);

    // Off: the frames stop and the rate goes.
    assert.equal((await app.send({ ndi: false })).status, 200);
    const off = ndiFrames(ndi.frames).length;
    await sleep(500);
    assert.equal(ndiFrames(ndi.frames).length, off);
    const stopped = (await app.state()).send;
    assert.equal(stopped.fps, undefined);
    assert.deepEqual(stopped.ndi, { on: false, watching: 0 });
    const log = (await app.api('/api/log', { since: 0 })).json.lines.map((l) => l.s);
    assert.ok(log.includes('Playout: NDI stopped'), log.join('\n'));
    assert.equal(ndiCalls(ndi.calls).at(-1), `destroy ${fakeSourceName('North Bowl')}`);
  }));

test('a playlist loop sent over NDI alone logs its plays', { timeout: loadedLimit + 180000 }, () =>
  withApp({}, async ({ app, ndi, dirs }) => {
    ndi.place('complete');
    const red = clip(dirs.home, 'red');
    const blue = clip(dirs.home, 'blue');
    const show = (await app.state()).show;
    show.output = { ...show.output, w: 320, h: 180, fps: 50, fade: 0 };
    show.ribbons = [{ name: 'Bowl', w: 320, h: 180, x0: 0, y: 0 }];
    assert.equal((await app.api('/api/playout/show', show)).status, 200);
    const playlist = {
      match: { name: 'Cup Final', date: '2026-05-02' },
      screens: [{ name: 'Bowl', w: 320, h: 180, fps: 50 }],
      sponsors: [
        { id: 'acme', name: 'Acme', seconds: 1, files: { Bowl: red }, spots: { p1: 1 } },
        { id: 'bee', name: 'Bee', seconds: 1, files: { Bowl: blue }, spots: { p1: 1 } },
      ],
      periods: [{ id: 'p1', name: 'First Half', seconds: 2, fill: false }],
    };
    const res = await app.api('/api/playout/playlist', { playlist, period: 'p1' });
    assert.equal(res.status, 200, res.body);
    const ids = res.json.show.loop.map((c) => c.id);
    await until('the loop prepared', async () => {
      const p = (await app.state()).prep;
      return ids.every((id) => p[id]?.status === 'ready');
    }, 90000, 200);
    assert.equal((await app.api('/api/playout/go', { kind: 'loop', index: 0 })).status, 200);
    assert.equal((await app.send({ ndi: true })).status, 200);

    const plays = path.join(dirs.app, 'plays');
    const logged = () => (fs.existsSync(plays) ? fs.readdirSync(plays) : [])
      .flatMap((f) => fs.readFileSync(path.join(plays, f), 'utf8').split('\n').filter(Boolean)).map((l) => JSON.parse(l));
    const lines = await until('two plays logged', () => logged().length >= 2 && logged(), 15000, 100);
    assert.equal((await app.state()).output.open, false);
    assert.deepEqual(lines.slice(0, 2).map((l) => [l.sponsor, l.screen, l.match, l.period, l.cut ?? false]),
      [['acme', 'Bowl', 'Cup Final', 'First Half', false], ['bee', 'Bowl', 'Cup Final', 'First Half', false]]);
    for (const l of lines) assert.ok(Math.abs(l.seconds - 1) < 0.2, `${l.seconds} s`);
    assert.ok(ndiFrames(ndi.frames).length > 50);
    await app.send({ ndi: false });
  }));
