// Files named in the design, playlist and reveal routes: only whole paths without NUL
// bytes are taken, and a file read whole from a request is a regular file of bounded
// size, refused at once otherwise.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp, toolCalls } from './lib/app.mjs';
import { makePNG } from './lib/png.mjs';

const dataURL = (png) => `data:image/png;base64,${png.toString('base64')}`;
const solid = (w, h, rgba) => dataURL(makePNG(w, h, () => rgba));

describe('files named in requests', () => {
  let env, app, cwd, playlistFile;
  const playlist = { match: { name: 'Derby', date: '2026-03-14' }, screens: [{ name: 'North', w: 64, h: 16, fps: 25 }],
    sponsors: [], periods: [{ id: 'h1', name: 'Half', seconds: 60 }] };

  before(async () => {
    env = await setup();
    // The server's working folder holds what a relative name would reach.
    cwd = path.join(env.ns.dir, 'cwd');
    fs.mkdirSync(cwd);
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'sine=d=1', path.join(cwd, 'song.wav')]);
    execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=64x16:r=25:d=1',
      path.join(cwd, 'src.mp4')]);
    app = await startApp(env.ns, env.dirs, { fakeTools: true, cwd });
    const saved = await app.api('/api/playlist/save', { playlist });
    assert.equal(saved.status, 200, saved.body);
    playlistFile = saved.json.files[0];
    fs.copyFileSync(playlistFile, path.join(cwd, 'x.lsplaylist'));
  });
  after(() => env.cleanup());

  test('every path field refuses relative, option-like and NUL paths before anything runs', async () => {
    const png = solid(16, 8, [255, 0, 0, 255]);
    const names = { name: 'N', chunks: [solid(100, 8, [0, 0, 255, 255])], background: solid(16, 8, [0, 0, 0, 255]),
      window: 16, speed: 100, loop: true };
    const stream = { name: 'S', w: 8, h: 8, fps: 25, frames: 1 };
    const fields = [
      ['/api/design/build', (p) => ({ name: 'B', png, folder: p }), /not a whole path|NUL/],
      ['/api/design/stream/open', (p) => ({ ...stream, folder: p }), /not a whole path|NUL/],
      ['/api/design/stream/open', (p) => ({ ...stream, music: { path: p } }), /^can't find the music /],
      ['/api/design/names', (p) => ({ ...names, folder: p }), /not a whole path|NUL/],
      ['/api/design/audio/open', (p) => ({ path: p }), /^can't find the music /],
      ['/api/design/video/add', (p) => ({ path: p, maxH: 16 }), /^can't find the video /],
      ['/api/playlist/open', (p) => ({ path: p }), /not a whole path|NUL/],
      ['/api/reveal', (p) => ({ path: p }), /not a whole path|NUL/],
    ];
    const paths = ['rel', '../x', '-out.mp4', 'src.mp4', 'song.wav', 'x.lsplaylist', `${cwd}/src.mp4\u0000junk`,
      `${cwd}/x.lsplaylist\u0000junk`];
    for (const [route, body, want] of fields) {
      for (const p of paths) {
        const res = await app.api(route, body(p));
        assert.equal(res.status, 400, `${route} ${JSON.stringify(p)}: ${res.body}`);
        assert.match(res.json.error, want, `${route} ${JSON.stringify(p)}`);
      }
    }
    const sponsor = { ...playlist, sponsors: [{ id: 'a', name: 'A', seconds: 5, files: { North: 'src.mp4' },
      spots: { h1: 1 } }] };
    const make = await app.api('/api/playlist/make', { playlist: sponsor, format: 'mp4' });
    assert.equal(make.json.error,
      'A’s video src.mp4 can’t be read: "src.mp4" is not a whole path: give the path from the top folder (/)');

    // Nothing was made in the working folder or beside it, nothing was shown, no job ran.
    assert.deepEqual(fs.readdirSync(cwd).sort(), ['song.wav', 'src.mp4', 'x.lsplaylist']);
    assert.deepEqual(fs.readdirSync(env.ns.dir).filter((n) => !['cwd', 'fwd.sock'].includes(n)).sort(),
      ['cache', 'config', 'docs', 'home', 'tools-log']);
    assert.deepEqual([toolCalls(env.dirs, 'gdbus'), toolCalls(env.dirs, 'xdg-open')], [[], []]);
    assert.equal((await app.api('/api/status')).json.outputs, null);
  });

  test('a pasted whole path still works, quotes and blanks trimmed', async () => {
    const open = await app.api('/api/playlist/open', { path: ` "${path.join(cwd, 'x.lsplaylist')}" ` });
    assert.equal(open.status, 200, open.body);
    assert.equal(open.json.playlist.match.name, 'Derby');
    const folder = path.join(env.ns.dir, 'picked');
    const built = await app.api('/api/design/build', { name: 'B', png: solid(16, 8, [255, 0, 0, 255]),
      folder: ` '${folder}' ` });
    assert.equal(built.status, 200, built.body);
    assert.equal(built.json.folder, path.join(folder, 'B'));
    const shown = await app.api('/api/reveal', { path: path.join(cwd, 'src.mp4') });
    assert.deepEqual(shown.json, { ok: true });
  });

  test('a playlist open reads only a regular file of at most 8 MB, answering at once', async () => {
    const fifo = path.join(env.ns.dir, 'pipe.lsplaylist');
    execFileSync('mkfifo', [fifo]);
    const big = path.join(env.ns.dir, 'match.mp4');
    fs.closeSync(fs.openSync(big, 'w'));
    fs.truncateSync(big, 100 << 20);
    const cases = [
      [fifo, `${fifo} is not a file`],
      ['/dev/zero', '/dev/zero is not a file'],
      [env.ns.dir, `${env.ns.dir} is not a file`],
      [big, `${big} is too big to open (over 8 MB)`],
      [playlistFile, null],
    ];
    for (const [p, want] of cases) {
      const began = Date.now();
      const res = await app.api('/api/playlist/open', { path: p }, { signal: AbortSignal.timeout(20000) });
      const took = Date.now() - began;
      if (want === null) assert.equal(res.json.playlist.match.name, 'Derby', res.body);
      else assert.deepEqual([res.status, res.json.error], [400, want]);
      assert.ok(took < 5000, `${p}: ${took} ms`);
    }
    // The other routes that hand a named file to ffmpeg take no pipe or device either.
    const others = [
      ['/api/design/video/add', (p) => ({ path: p, maxH: 16 }), (p) => `can't find the video ${p}`],
      ['/api/design/audio/open', (p) => ({ path: p }), (p) => `can't find the music ${path.basename(p)}; pick it again`],
    ];
    for (const [route, body, want] of others) {
      for (const p of [fifo, '/dev/zero']) {
        const res = await app.api(route, body(p), { signal: AbortSignal.timeout(20000) });
        assert.deepEqual([res.status, res.json.error], [400, want(p)], route);
      }
    }
    // The program stayed small and answers on.
    const rss = Number(fs.readFileSync(`/proc/${app.proc.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
    assert.equal((await app.api('/api/status')).status, 200);
    assert.ok(rss === 0 || rss < 512 * 1024, `${rss} kB`);
  });
});
