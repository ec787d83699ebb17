// Deliverables are written under temporary names and renamed when their record is done:
// a cancelled rerun keeps the earlier files, and a crash leaves nothing a later run keeps.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const temporaries = (dir) => fs.readdirSync(dir).filter((n) => n.includes('.tmp-') || n.startsWith('mosaicor-')
  || n.startsWith('lumastrider-level-'));

async function finished(app, ms = 60000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const st = (await app.api('/api/status')).json;
    if (!st.running) return st;
    if (Date.now() > deadline) throw new Error(`job still running: ${JSON.stringify(st)}`);
    await sleep(100);
  }
}

// Waits until the first record is encoding.
async function encoding(app) {
  for (let i = 0; i < 200; i++) {
    const st = (await app.api('/api/status')).json;
    if (st.outputs?.[0].status === 'running' && st.outputs[0].progress > 0) return;
    await sleep(50);
  }
  throw new Error('the job never got going');
}

describe('deliverables', () => {
  let env, src, tmp;
  const job = (out, duration) => ({
    path: src, outDir: out, sizes: [{ w: 1280, h: 64 }, { w: 640, h: 32 }], stripped: true,
    options: { format: 'mov+mp4', fps: 25, duration, timecode: 'all' },
  });
  before(async () => {
    env = await setup();
    tmp = path.join(env.ns.dir, 'tmp');
    fs.mkdirSync(tmp);
    src = path.join(env.ns.dir, 'clip.mov');
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=64x32:r=25:d=2', '-c:v', 'mpeg4', src]);
  });
  after(() => env.cleanup());

  test('a cancelled rerun keeps the first run\'s files whole', async () => {
    const app = await startApp(env.ns, env.dirs, { env: { TMPDIR: tmp } });
    const out = path.join(env.ns.dir, 'rerun');
    fs.mkdirSync(out);
    assert.deepEqual((await app.api('/api/start', job(out, 1))).json, { ok: true });
    const first = await finished(app);
    assert.deepEqual(first.outputs.map((o) => o.status), ['done', 'done']);
    const files = fs.readdirSync(out).sort();
    assert.equal(files.length, 8, files.join(' '));
    const before = files.map((f) => fs.readFileSync(path.join(out, f)));

    assert.deepEqual((await app.api('/api/start', job(out, 600))).json, { ok: true });
    await encoding(app);
    assert.ok(temporaries(out).length > 0, 'the rerun writes under temporary names');
    assert.deepEqual((await app.api('/api/cancel')).json, { ok: true });
    const second = await finished(app, 20000);
    assert.deepEqual(second.outputs.map((o) => o.error), ['cancelled', 'cancelled']);
    assert.deepEqual(fs.readdirSync(out).sort(), files);
    files.forEach((f, i) => assert.ok(fs.readFileSync(path.join(out, f)).equals(before[i]), f));
    assert.deepEqual(temporaries(tmp), []);
    await app.api('/api/quit');
    await app.exited;
  });

  test('after a kill -9 mid-conversion, a start and a rerun leave no temporaries', async () => {
    const out = path.join(env.ns.dir, 'crash');
    fs.mkdirSync(out);
    const crashed = await startApp(env.ns, env.dirs, { env: { TMPDIR: tmp } });
    assert.deepEqual((await crashed.api('/api/start', job(out, 600))).json, { ok: true });
    await encoding(crashed);
    crashed.proc.kill('SIGKILL');
    await crashed.exited;
    await sleep(200);  // its ffmpeg dies with it
    assert.ok(temporaries(out).length > 0, 'the crash left a partial file');
    assert.ok(temporaries(tmp).some((n) => /^mosaicor-ltc-\d+-.*\.pcm$/.test(n)), temporaries(tmp).join(' '));
    assert.deepEqual(fs.readdirSync(out).filter((n) => !n.includes('.tmp-')), [], 'no file under a final name');

    const app = await startApp(env.ns, env.dirs, { env: { TMPDIR: tmp } });
    assert.deepEqual(temporaries(tmp), [], 'removed at start');
    assert.ok(!fs.readdirSync(env.dirs.app).some((n) => n.includes('.tmp-')));
    assert.deepEqual((await app.api('/api/start', job(out, 1))).json, { ok: true });
    const st = await finished(app);
    assert.deepEqual(st.outputs.map((o) => o.status), ['done', 'done']);
    assert.deepEqual(temporaries(out), []);
    assert.equal(fs.readdirSync(out).length, 8);
    assert.deepEqual(temporaries(tmp), []);
  });
});
