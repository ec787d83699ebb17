// The frame sender from outside: the real program with the stand-in NDI runtime, a
// prepared clip played over NDI after "/api/playout/send", and the frames it was sent.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { root, setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe('the frame sender over NDI', () => {
  let env, app, frames;
  before(async () => {
    env = await setup();
    frames = path.join(env.dirs.home, 'frames.txt');
    app = await startApp(env.ns, env.dirs, {
      env: {
        LUMASTRIDER_NDI_LIB: path.join(root, 'build', 'ndi-fake', 'complete', 'libndi.so.6'),
        LS_FAKE_NDI_FRAMES: frames,
        LS_FAKE_NDI_WATCHERS: '2',
      },
    });
  });
  after(() => env.cleanup());

  test('a prepared clip goes out at the show rate and size, and the desk sees it on air', { timeout: 120000 }, async () => {
    const clip = path.join(env.dirs.home, 'red_320x80.mp4');
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'color=red:s=320x80:r=25:d=2', '-c:v', 'libx264',
      '-pix_fmt', 'yuv420p', clip]);
    const show = (await app.api('/api/playout/state')).json.show;
    show.ribbons = [{ name: 'Main', w: 320, h: 80, x0: 0, y: 0 }];
    show.output = { ...show.output, w: 320, h: 80, fps: 25 };
    show.loop = [{ id: 'red', name: 'Red', files: { Main: clip } }];
    assert.equal((await app.api('/api/playout/show', show)).status, 200);
    for (let i = 0; ; i++) {
      const st = (await app.api('/api/playout/state')).json;
      if (st.prep.red?.status === 'ready') break;
      assert.ok(i < 200 && st.prep.red?.status !== 'error', JSON.stringify(st.prep));
      await sleep(200);
    }

    const on = await app.api('/api/playout/send', { ndi: true, ndiName: 'Bowl (left)' });
    assert.equal(on.status, 200, on.body);
    assert.equal(on.json.send.ndi.on, true);
    assert.match(on.json.send.ndi.name, / \(Bowl left\)$/);
    assert.equal(on.json.send.ndiOK, 'fake 6.0');
    await sleep(3000);
    const st = (await app.api('/api/playout/state')).json;
    assert.deepEqual([st.now.kind, st.now.id], ['loop', 'red']);
    assert.equal(st.send.ndi.watching, 2);
    assert.ok(st.send.fps > 22 && st.send.fps < 28, `fps ${st.send.fps}`);
    assert.equal(st.send.decoders, 2);  // on air and the same file again as the next item

    const off = await app.api('/api/playout/send', { ndi: false });
    assert.equal(off.status, 200);
    assert.equal(off.json.send.ndi.on, false);
    assert.equal(off.json.now.kind, 'black');
    assert.equal(off.json.send.fps, undefined);

    const lines = fs.readFileSync(frames, 'utf8').trim().split('\n').map((l) => l.split(' '));
    assert.ok(lines.length >= 65 && lines.length <= 90, `${lines.length} frames in about 3 s`);
    for (const [, x, y, fcc, rate, stride, tc] of lines) {
      assert.deepEqual([x, y, fcc, rate, stride, tc], ['320', '80', 'BGRX', '25000/1000', '1280', '9223372036854775807']);
    }
    // Black until the first decoded frame, then red throughout, also over the clip's repeat.
    const px = lines.map((l) => l[7]);
    const first = px.findIndex((p) => p !== '00000000');
    assert.ok(first >= 0 && first < 25, `first picture at frame ${first}`);
    for (const p of px.slice(first)) {
      const [b, g, r, a] = [0, 2, 4, 6].map((i) => parseInt(p.slice(i, i + 2), 16));
      assert.ok(b < 8 && g < 8 && r > 245 && a === 255, p);
    }
    const t = lines.map((l) => Number(l[0]));
    const gaps = t.slice(1).map((x, i) => (x - t[i]) / 1e6).sort((a, b) => a - b);
    const median = gaps[Math.floor(gaps.length / 2)];
    assert.ok(Math.abs(median - 40) < 2, `median gap ${median} ms`);
  });

  test('a rename with a screen output open wakes a waiting page at once', { timeout: 60000 }, async () => {
    // A browser output page reports: the screen output is open.
    assert.equal((await app.api('/api/playout/report', { w: 320, h: 80, hz: 50 })).json.ok, true);
    const { ver } = (await app.api('/api/playout/state')).json;
    let wokeAt = 0;
    const waiting = app.api(`/api/playout/wait?ver=${ver}`).then((r) => { wokeAt = Date.now(); return r; });
    await sleep(300);  // the wait is parked on the current version
    const renameAt = Date.now();
    const renamed = await app.api('/api/playout/send', { ndiName: 'Board open' });
    assert.equal(renamed.status, 200, renamed.body);
    const woke = await waiting;
    assert.ok(woke.json.ver > ver, `ver ${woke.json.ver} after ${ver}`);
    assert.equal(woke.json.show.output.ndiName, 'Board open');
    assert.ok(wokeAt - renameAt < 1000, `answered ${wokeAt - renameAt} ms after the rename`);
  });
});
