// Paths in API requests: relative names and NUL bytes are refused before ffmpeg runs;
// the command line still takes names relative to its own folder, every one as a file.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { binary, setup, startApp } from './lib/app.mjs';

describe('paths in requests', () => {
  let env, app, cwd, src;
  before(async () => {
    env = await setup();
    // The server's working folder holds files that a relative name would reach.
    cwd = path.join(env.ns.dir, 'cwd');
    fs.mkdirSync(path.join(cwd, '-out'), { recursive: true });
    src = path.join(cwd, 'clip.mp4');
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=64x32:r=10:d=1', src]);
    for (const name of ['pipe:1.mp4', 'http:x.mp4']) fs.copyFileSync(src, path.join(cwd, name));
    app = await startApp(env.ns, env.dirs, { fakeTools: true });
  });
  after(() => env.cleanup());

  test('relative paths and NUL bytes are refused with a clear 400', async () => {
    const job = (p, outDir = '') => ({ path: p, outDir, sizes: [{ w: 128, h: 32 }], options: { format: 'mp4', fps: 10 } });
    const cases = [
      ['/api/probe', { path: 'clip.mp4' }, /not a whole path/],
      ['/api/probe', { path: 'pipe:1.mp4' }, /not a whole path/],
      ['/api/probe', { path: 'http:x.mp4' }, /not a whole path/],
      ['/api/probe', { path: `${src}\u0000.txt` }, /NUL/],
      ['/api/start', job('clip.mp4'), /not a whole path/],
      ['/api/start', job(src, '-out'), /not a whole path/],
      ['/api/start', job(src, `${cwd}\u0000x`), /NUL/],
      ['/api/preview', job(`${src}\u0000`), /NUL/],
      ['/api/batch/start', { items: [{ path: 'http:x.mp4', screens: [{ w: 128, h: 32 }] }] }, /not a whole path/],
    ];
    for (const [route, body, want] of cases) {
      const res = await app.api(route, body);
      assert.equal(res.status, 400, `${route} ${JSON.stringify(body)}: ${res.body}`);
      assert.match(res.json.error, want, route);
    }
    const check = await app.api('/api/batch/check', { paths: ['clip.mp4', `${src}\u0000`] });
    assert.equal(check.status, 200, check.body);
    assert.deepEqual(check.json.files.map((f) => /whole path|NUL/i.test(f.error)), [true, true]);
    const thumb = await env.ns.request(`/api/thumb?t=${app.token}&path=${encodeURIComponent(`${src}\u0000x`)}`,
      { port: app.port });
    assert.equal(thumb.status, 404);
    // Nothing reached ffmpeg: no job ran and nothing was written beside the files.
    assert.equal((await app.api('/api/status')).json.outputs, null);
    assert.deepEqual(fs.readdirSync(cwd).sort(), ['-out', 'clip.mp4', 'http:x.mp4', 'pipe:1.mp4']);
  });

  test('the command line takes relative names, each written as a file', () => {
    for (const name of ['http:x.mp4', 'pipe:1.mp4']) {
      const run = spawnSync(binary, ['--render', '--format', 'mp4', '--fps', '10', '--size', '128x32', name],
        { cwd, env: env.dirs.env, encoding: 'utf8' });
      assert.equal(run.status, 0, run.stderr);
      const made = name.replace('.mp4', '_128x32.mp4');
      assert.match(run.stdout, new RegExp(`-> \\[${made.replace(/[.:]/g, '\\$&')}`));
      const size = execFileSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=width,height', '-of', 'csv=p=0',
        `file:${path.join(cwd, made)}`], { encoding: 'utf8' }).trim();
      assert.equal(size, '128,32');
    }
  });
});
