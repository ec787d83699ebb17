// Design clips are written under temporary names and renamed when complete: a kill -9,
// a cancel or a refusal keeps the earlier clip of the name byte for byte, and what a
// dead run left goes at the next start or when a file is staged beside it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { processesWith, setup, startApp } from './lib/app.mjs';
import { makePNG } from './lib/png.mjs';
import { until } from './lib/wait.mjs';

const dataURL = (png) => `data:image/png;base64,${png.toString('base64')}`;
const solid = (w, h, rgba) => dataURL(makePNG(w, h, () => rgba));
const readable = (file) => spawnSync('ffprobe', ['-v', 'error', '-show_streams', file]).status === 0;
const isTemp = (n) => n.includes('.tmp-') || n.startsWith('.adding-');

// Every temporary under dir, as paths relative to it.
function temporaries(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir, { recursive: true }).filter((n) => isTemp(path.basename(n))).sort();
}

// The id of a process that has ended.
const deadPid = () => spawnSync('true').pid;

describe('design deliverables', () => {
  let env, app, designs, folder, kept;
  const raw = (route, body) => env.ns.request(route, {
    port: app.port, method: 'POST', body, headers: { 'X-Token': app.token, 'Content-Type': 'application/octet-stream' },
  });
  // Slow jobs of the kept clips' names, each answering once its request ends.
  const slow = {
    build: () => app.api('/api/design/build', { name: 'Keep', png: solid(1024, 256, [0, 0, 255, 255]),
      mode: 'scrolling', length: 300, moves: 1 }),
    stream: async () => {
      const s = (await app.api('/api/design/stream/open', { name: 'Keep', file: 'Anim', w: 256, h: 64, fps: 50,
        frames: 1000 })).json;
      await raw(`/api/design/stream/frames?id=${s.id}`, Buffer.alloc(256 * 64 * 4 * 200, 7));
      return s;
    },
    names: () => app.api('/api/design/names', { name: 'Keep', chunks: [solid(1000, 40, [255, 0, 0, 255])],
      background: solid(600, 40, [0, 128, 0, 255]), window: 600, speed: 5, loop: false }),
  };
  const clips = () => ['Keep_scroll.mov', 'Anim.mov', 'Keep_names.mov'].map((n) => path.join(folder, n));
  const unchanged = () => {
    clips().forEach((c, i) => {
      assert.ok(fs.readFileSync(c).equals(kept[i]), `${path.basename(c)} changed`);
      assert.ok(readable(c), c);
    });
    assert.ok(fs.readdirSync(folder).filter((n) => n.endsWith('.mov') && !isTemp(n)).every((n) =>
      readable(path.join(folder, n))));
  };
  // Waits for a temporary with bytes in it beside the clips.
  const writing = () => until('a clip being written', () => fs.readdirSync(folder).find((n) =>
    isTemp(n) && fs.statSync(path.join(folder, n)).size > 0), 120000);
  const restart = async () => {
    app = await startApp(env.ns, env.dirs);
  };

  before(async () => {
    env = await setup();
    designs = path.join(env.dirs.docs, 'Lumastrider Designs');
    folder = path.join(designs, 'Keep');
    await restart();
    const built = await app.api('/api/design/build', { name: 'Keep', png: solid(64, 16, [255, 0, 0, 255]),
      mode: 'scrolling', length: 1, moves: 1 });
    assert.equal(built.status, 200, built.body);
    const s = (await app.api('/api/design/stream/open', { name: 'Keep', file: 'Anim', w: 64, h: 16, fps: 50,
      frames: 10 })).json;
    await raw(`/api/design/stream/frames?id=${s.id}`, Buffer.alloc(64 * 16 * 4 * 10, 200));
    assert.equal((await app.api('/api/design/stream/close', { id: s.id })).status, 200);
    const names = await app.api('/api/design/names', { name: 'Keep', chunks: [solid(100, 40, [255, 0, 0, 255])],
      background: solid(600, 40, [0, 128, 0, 255]), window: 600, speed: 2000, loop: true });
    assert.equal(names.status, 200, names.body);
    kept = clips().map((c) => fs.readFileSync(c));
  });
  after(() => env.cleanup());

  test('a build, a stream and a names crawl killed mid-way keep the earlier clip; a restart clears what they left', async () => {
    for (const [what, start] of Object.entries(slow)) {
      const pending = start().catch(() => null);
      await writing();
      app.proc.kill('SIGKILL');
      await app.exited;
      await pending;
      await until(`${what}'s ffmpeg ended`, () => processesWith(`XDG_CONFIG_HOME=${env.dirs.config}`).length === 0);
      assert.ok(temporaries(folder).length > 0, `${what} left its temporary`);
      unchanged();
      await restart();
      assert.deepEqual(temporaries(env.dirs.docs), [], `after ${what}`);
      unchanged();
    }
  });

  test('cancelled streams and names crawls keep the earlier clip', async () => {
    const open = async () => (await app.api('/api/design/stream/open', { name: 'Keep', file: 'Anim', w: 64, h: 16,
      fps: 50, frames: 10 })).json;
    const early = await open();
    assert.equal(early.path, clips()[1], 'the answer names the final clip');
    assert.deepEqual((await app.api('/api/design/stream/close', { id: early.id, cancel: true })).json,
      { cancelled: true });
    unchanged();
    const some = await open();
    await raw(`/api/design/stream/frames?id=${some.id}`, Buffer.alloc(64 * 16 * 4 * 5, 9));
    assert.deepEqual((await app.api('/api/design/stream/close', { id: some.id, cancel: true })).json,
      { cancelled: true });
    unchanged();

    const pending = slow.names();
    await writing();
    assert.deepEqual((await app.api('/api/design/names/cancel')).json, {});
    assert.deepEqual((await pending).json, { cancelled: true });
    unchanged();
    assert.deepEqual(temporaries(env.dirs.docs), []);
  });

  test('dead runs\' temporaries in Documents go at start, a live one stays; staging clears those beside it', async () => {
    await app.api('/api/quit');
    await app.exited;
    const dead = deadPid();
    const docs = env.dirs.docs;
    const plant = (rel) => {
      fs.mkdirSync(path.dirname(path.join(docs, rel)), { recursive: true });
      fs.writeFileSync(path.join(docs, rel), 'partial');
    };
    const gone = [
      `Lumastrider Designs/Keep/Keep_names.tmp-${dead}-a1b2c3.mov`,
      `Lumastrider Designs/Brand kits/acme.lskit.json.tmp-${dead}-a1b2c3`,
      `Lumastrider Designs/Music/.adding-.tmp-${dead}-a1b2c3`,
      `Lumastrider Designs/Videos/.clip.tmp-${dead}-a1b2c3.part`,
      `Lumastrider Playlists/Derby 2026-03-14/Derby 2026-03-14.lsplaylist.tmp-${dead}-a1b2c3`,
      `Lumastrider Playlists/Derby 2026-03-14/Derby 2026-03-14 schedule.csv.tmp-${dead}-a1b2c3`,
      `Lumastrider Playlists/Derby 2026-03-14/.segments.tmp-${dead}-a1b2c3/seg0-h264.mov`,
      `Lumastrider Test patterns/bars.tmp-${dead}-a1b2c3.mp4`,
    ];
    const live = `Lumastrider Designs/Keep/Keep_names.tmp-${process.pid}-a1b2c3.mov`;
    for (const rel of [...gone, live]) plant(rel);
    await restart();
    assert.deepEqual(temporaries(docs), [live]);
    fs.rmSync(path.join(docs, live));

    // A folder picked outside Documents is cleared when a clip is staged in it.
    const picked = path.join(env.ns.dir, 'picked');
    const left = path.join(picked, 'Keep', `Keep.tmp-${dead}-a1b2c3.mov`);
    fs.mkdirSync(path.dirname(left), { recursive: true });
    fs.writeFileSync(left, 'partial');
    const built = await app.api('/api/design/build', { name: 'Keep', png: solid(16, 8, [0, 0, 0, 255]), folder: picked });
    assert.equal(built.status, 200, built.body);
    assert.deepEqual(temporaries(picked), []);
    assert.ok(readable(path.join(picked, 'Keep', 'Keep.mov')));
  });

  test('a refused music upload leaves nothing behind, and never removes a file it matched', async () => {
    const music = path.join(designs, 'Music');
    const add = async (name, body) => {
      const res = await raw(`/api/design/audio/add?name=${encodeURIComponent(name)}`, body);
      return { status: res.status, json: JSON.parse(res.body) };
    };
    for (const name of ['notes.mp3', '-x.mp4']) {
      const res = await add(name, Buffer.from('these are notes, not music'));
      assert.equal(res.status, 400, name);
      assert.ok(res.json.error.startsWith(`can't read the music ${name}: ${path.join(music, name)}`), res.json.error);
      assert.ok(!res.json.error.includes('file:'), res.json.error);
    }
    assert.deepEqual(fs.readdirSync(music), []);

    const wav = spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'sine=f=440:d=1', '-f', 'wav', '-'],
      { maxBuffer: 1 << 24 }).stdout;
    const good = await add('notes.mp3', wav);
    assert.equal(good.status, 200, JSON.stringify(good.json));
    assert.equal(good.json.path, path.join(music, 'notes.mp3'));

    // The same bytes as a file already there: the upload is that file, which stays.
    fs.writeFileSync(path.join(music, 'old.mp3'), 'not music either');
    const same = await add('old.mp3', Buffer.from('not music either'));
    assert.equal(same.status, 400);
    assert.deepEqual(fs.readdirSync(music).sort(), ['notes.mp3', 'old.mp3']);
  });
});
