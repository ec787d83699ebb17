// Test patterns through the API of the real program: a small pattern job polled to
// its end, and PNG previews.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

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

const board = (w, h) => ({ venue: 'Arena', screen: 'Board', w, h, fps: 25, len: 1, on: true });

describe('test patterns', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
  });
  after(() => env.cleanup());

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
    const small = await app.api('/api/pattern/preview', { screen: board(4, 32), pattern: { kind: 'grey' } });
    assert.equal(small.json.error, 'no preview for this size');
  });
});
