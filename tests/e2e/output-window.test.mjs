// The output window of the own window on a virtual display: the displays offered, the
// window on a whole display and as a test window, playing the output page, and closing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';
import { until as waitUntil } from './lib/wait.mjs';
import { xvfb } from './lib/xvfb.mjs';

const until = (what, fn, ms = 30000) => waitUntil(what, fn, ms, 100);

// Runs an X client in the namespace (the X server listens on an abstract socket there).
function inNs(ns, cmd, args, display) {
  return new Promise((resolve) => {
    const child = ns.spawn(cmd, args, { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.on('close', () => resolve(out));
  });
}

// The output windows on the display: their ids, places, sizes and map states.
async function outputWindows(ns, display) {
  const tree = await inNs(ns, 'xwininfo', ['-root', '-tree'], display);
  const ids = [...tree.matchAll(/^\s*(0x[0-9a-f]+) "Lumastrider output"/gm)].map((m) => m[1]);
  const found = [];
  for (const id of ids) {
    const info = await inNs(ns, 'xwininfo', ['-id', id], display);
    const n = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
    found.push({ x: n('Absolute upper-left X'), y: n('Absolute upper-left Y'), w: n('Width'), h: n('Height'),
      mapped: /Map State: IsViewable/.test(info) });
  }
  return found;
}

describe('output window', () => {
  let env, app, display;
  before(async () => {
    env = await setup();
    display = await xvfb(env.ns, '1920x1080');
    app = await startApp(env.ns, env.dirs, {
      fakeTools: true,
      env: { MOSAICOR_NO_BROWSER: undefined, DISPLAY: display, NO_AT_BRIDGE: '1', MESA_SHADER_CACHE_DISABLE: 'true' },
    });
    await until('the own window', async () => (await app.api('/api/show')).json?.own === true, 90000);
    const clip = (colour) => {
      const file = path.join(env.dirs.home, `${colour}.mp4`);
      execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `color=${colour}:s=320x180:r=25:d=2`,
        '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', file]);
      return { id: colour, name: colour, files: { R: file } };
    };
    const show = (await app.api('/api/playout/state')).json.show;
    show.output = { ...show.output, w: 320, h: 180 };
    show.ribbons = [{ name: 'R', w: 320, h: 180, x0: 0, y: 0 }];
    show.loop = [clip('red'), clip('blue')];
    await app.api('/api/playout/show', show);
    await until('the clips prepared', async () => {
      const prep = (await app.api('/api/playout/state')).json.prep;
      return prep.red?.status === 'ready' && prep.blue?.status === 'ready';
    });
  });
  after(() => env.cleanup());

  const state = async () => (await app.api('/api/playout/state')).json;

  test('the displays: the one screen, main and holding the main window', async () => {
    const res = await app.api('/api/playout/displays');
    assert.deepEqual(res.json, {
      displays: [{ id: 1, name: 'Display 1', w: 1920, h: 1080, x: 0, y: 0, main: true, control: true, scale: 1 }],
      native: true,
    });
  });

  test('open on the display: one borderless window over it, whose page plays and reports', { timeout: 120000 }, async () => {
    const res = await app.api('/api/playout/output/open', { display: 1, windowed: false, base: `${app.address}/` });
    assert.deepEqual(res.json, { native: true });
    const s = await state();
    assert.deepEqual([s.output.open, s.output.native, s.output.display], [true, true, 'Display 1 (1920 × 1080)']);
    const windows = await until('the window mapped', async () => {
      const w = await outputWindows(env.ns, display);
      return w.length === 1 && w[0].mapped && w;
    });
    assert.deepEqual(windows, [{ x: 0, y: 0, w: 1920, h: 1080, mapped: true }]);
    // The first clip after the engine's cold start may go on air before its length is known;
    // the next one, kept ready meanwhile, knows it.
    const playing = await until('a clip on air with its length', async () => {
      const v = await state();
      return v.now.duration > 0 && v;
    }, 60000);
    assert.deepEqual([playing.output.w, playing.output.h, playing.output.native], [1920, 1080, true]);
    assert.ok(['red', 'blue'].includes(playing.now.id), playing.now.id);
    assert.ok(Math.abs(playing.now.duration - 2) < 0.1, `duration ${playing.now.duration}`);
    const log = (await app.api('/api/log', { since: 0 })).json.lines.map((l) => `${l.k} ${l.s}`);
    assert.ok(log.includes('ok Playout: output opened on Display 1 (1920 × 1080)'), log.join('\n'));
  });

  test('a test window is 960 × 540 in the middle of the display, in the same window', async () => {
    const res = await app.api('/api/playout/output/open', { display: 1, windowed: true, base: app.address });
    assert.deepEqual(res.json, { native: true });
    assert.equal((await state()).output.display, 'a window');
    const windows = await until('the test window', async () => {
      const w = await outputWindows(env.ns, display);
      return w.length === 1 && w[0].w === 960 && w;
    });
    assert.deepEqual(windows, [{ x: 480, y: 270, w: 960, h: 540, mapped: true }]);
  });

  test('closing hides the window and closes the output; a reopen keeps one window', { timeout: 240000 }, async () => {
    const before = await state();
    assert.deepEqual((await app.api('/api/playout/output/close')).json, { ok: true });
    const after = await state();
    assert.equal(after.output.open, false);
    assert.equal(after.closed, before.closed + 1);
    await until('the window hidden', async () => {
      const w = await outputWindows(env.ns, display);
      return w.length === 1 && !w[0].mapped;
    });
    // The hidden window's page is gone: a report from it is refused and opens nothing.
    const refused = await app.api('/api/playout/report', { native: true, w: 1, h: 1 });
    assert.deepEqual(refused.json, { ok: false });

    await app.api('/api/playout/output/open', { display: 1, base: app.address });
    await until('the window back', async () => {
      const w = await outputWindows(env.ns, display);
      return w.length === 1 && w[0].mapped && w[0].w === 1920;
    });
    await until('its page on air again', async () => (await state()).now.kind === 'loop', 60000);
  });
});
