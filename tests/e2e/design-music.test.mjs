// Music for designs through the API of the real program: uploads into the music
// folder, the analysis cache, the messages of files without sound, and the track's
// bytes with ranges and conditional requests.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ffmpeg(...args) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-y', ...args]);
  assert.equal(r.status, 0, String(r.stderr));
}

describe('design music', () => {
  let env, app, music, tone, other;
  const upload = async (name, body) => {
    const res = await env.ns.request(`/api/design/audio/add?name=${encodeURIComponent(name)}`, {
      port: app.port, method: 'POST', body, headers: { 'X-Token': app.token, 'Content-Type': 'application/octet-stream' },
    });
    return { status: res.status, json: JSON.parse(res.body) };
  };
  const readLines = async () => (await app.api('/api/log', { since: 0 })).json.lines
    .filter((l) => l.s.startsWith('Designer: read the music'));
  const file = (query, headers = {}) => env.ns.request(`/api/design/audio/file?${query}`, { port: app.port, headers });

  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    music = path.join(env.dirs.docs, 'Lumastrider Designs', 'Music');
    tone = path.join(env.ns.dir, 'tone.wav');
    other = path.join(env.ns.dir, 'other.wav');
    ffmpeg('-f', 'lavfi', '-i', 'sine=f=440:d=2', tone);
    ffmpeg('-f', 'lavfi', '-i', 'sine=f=660:d=2', other);
  });
  after(() => env.cleanup());

  test('uploads: the same file once, others under the next free name', async () => {
    const a = fs.readFileSync(tone), b = fs.readFileSync(other);
    const first = await upload('Song.wav', a);
    assert.equal(first.status, 200, JSON.stringify(first.json));
    assert.equal(first.json.path, path.join(music, 'Song.wav'));
    assert.equal(first.json.name, 'Song.wav');
    assert.equal((await upload('Song.wav', a)).json.path, path.join(music, 'Song.wav'));
    assert.equal((await upload('Song.wav', b)).json.path, path.join(music, 'Song (2).wav'));
    const third = await upload('Song.wav', Buffer.concat([b, Buffer.alloc(2)]));
    assert.equal(third.json.path, path.join(music, 'Song (3).wav'));
    assert.equal((await upload('..\\x.wav', a)).json.path, path.join(music, '-x.wav'));
    assert.equal((await upload('Track', a)).json.path, path.join(music, 'Track'));
    assert.equal((await upload('Track', b)).json.path, path.join(music, 'Track (2)'));
    assert.deepEqual(fs.readdirSync(music).sort(),
      ['-x.wav', 'Song (2).wav', 'Song (3).wav', 'Song.wav', 'Track', 'Track (2)']);
  });

  test('two different uploads of one name at once both land', async () => {
    const a = fs.readFileSync(tone), b = fs.readFileSync(other);
    const [x, y] = await Promise.all([upload('Both.wav', a), upload('Both.wav', b)]);
    assert.deepEqual([x.json.path, y.json.path].sort(), [path.join(music, 'Both (2).wav'), path.join(music, 'Both.wav')]);
  });

  test('empty uploads and uploads cut off leave nothing', async () => {
    assert.deepEqual((await upload('Empty.wav', Buffer.alloc(0))).json,
      { error: 'that file is empty or too big (2 GB at most)' });
    await new Promise((resolve) => {
      const s = net.connect(path.join(env.ns.dir, 'fwd.sock'));
      s.write(`${app.port}\n`);
      s.write(`POST /api/design/audio/add?name=Cut.wav HTTP/1.1\r\nHost: 127.0.0.1:${app.port}\r\nX-Token: ${app.token}\r\n` +
        'Content-Length: 1000000\r\n\r\n');
      s.write(Buffer.alloc(5000));
      setTimeout(() => { s.destroy(); resolve(); }, 300);
    });
    for (let i = 0; i < 50 && fs.readdirSync(music).some((f) => f.startsWith('.adding-')); i++) await sleep(100);
    assert.deepEqual(fs.readdirSync(music).filter((f) => f.startsWith('.adding-') || f.startsWith('Cut') ||
      f.startsWith('Empty')), []);
  });

  test('an open is analysed once per version of the file', async () => {
    const track = path.join(env.ns.dir, 'open.wav');
    fs.copyFileSync(tone, track);
    const before = (await readLines()).length;
    const first = await app.api('/api/design/audio/open', { path: track });
    assert.equal(first.status, 200, first.body);
    assert.deepEqual(Object.keys(first.json), ['path', 'name', 'dur', 'rate', 'levels', 'bands', 'spec', 'bpm',
      'beats', 'kicks', 'hits']);
    assert.equal(first.json.dur, 2);
    assert.equal(Buffer.from(first.json.levels, 'base64').length, 4 * 200);
    assert.deepEqual((await app.api('/api/design/audio/open', { path: track })).json, first.json);
    assert.equal((await readLines()).length, before + 1);
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(track, later, later);
    assert.equal((await app.api('/api/design/audio/open', { path: track })).status, 200);
    assert.equal((await readLines()).length, before + 2);
  });

  test('files that are not music answer their messages', async () => {
    const video = path.join(env.ns.dir, 'silent.mp4');
    ffmpeg('-f', 'lavfi', '-i', 'testsrc=s=64x64:d=1', '-c:v', 'libx264', video);
    const text = path.join(env.ns.dir, 'notes.mp3');
    fs.writeFileSync(text, 'just some words\n');
    const silence = path.join(env.ns.dir, 'nothing.wav');
    ffmpeg('-f', 'lavfi', '-i', 'anullsrc', '-t', '0', silence);
    const open = async (p) => (await app.api('/api/design/audio/open', { path: p })).json.error;
    assert.match(await open(video), /^can't read the music silent\.mp4: .*does not contain any stream/);
    assert.match(await open(text), /^can't read the music notes\.mp3: ./);
    assert.equal(await open(silence), 'nothing.wav has no sound in it');
    assert.equal(await open(path.join(env.ns.dir, 'gone.mp3')), "can't find the music gone.mp3; pick it again");
  });

  test('the track is served with ranges and conditions, only once analysed', async () => {
    const p = path.join(music, 'Song.wav');
    const size = fs.statSync(p).size;
    const bytes = fs.readFileSync(p);
    const q = `path=${encodeURIComponent(p)}`;
    assert.equal((await file(q)).status, 403);
    assert.equal((await file(`${q}&t=wrong`)).status, 403);
    const missing = await file(`path=${encodeURIComponent(path.join(music, 'nope.wav'))}&t=${app.token}`);
    assert.deepEqual([missing.status, missing.body], [404, 'not found\n']);
    fs.copyFileSync(p, path.join(music, 'copy.wav'));
    assert.equal((await file(`path=${encodeURIComponent(path.join(music, 'copy.wav'))}&t=${app.token}`)).status, 404);

    const whole = await file(`${q}&t=${app.token}`);
    assert.equal(whole.status, 200);
    assert.ok(whole.bytes.equals(bytes));
    assert.equal(whole.headers['accept-ranges'], 'bytes');
    assert.equal(whole.headers['content-type'], 'audio/wav');
    const part = await file(`${q}&t=${app.token}`, { Range: 'bytes=0-99' });
    assert.equal(part.status, 206);
    assert.equal(part.headers['content-range'], `bytes 0-99/${size}`);
    assert.ok(part.bytes.equals(bytes.subarray(0, 100)));
    const tail = await file(`${q}&t=${app.token}`, { Range: 'bytes=-100' });
    assert.equal(tail.status, 206);
    assert.ok(tail.bytes.equals(bytes.subarray(size - 100)));
    const beyond = await file(`${q}&t=${app.token}`, { Range: `bytes=${size}-` });
    assert.equal(beyond.status, 416);
    assert.equal(beyond.headers['content-range'], `bytes */${size}`);
    const same = await file(`${q}&t=${app.token}`, { 'If-None-Match': whole.headers.etag });
    assert.equal(same.status, 304);
    assert.equal(same.bytes.length, 0);
    const changed = await file(`${q}&t=${app.token}`, { Range: 'bytes=0-9', 'If-Range': '"old"' });
    assert.equal(changed.status, 200);
    assert.equal(changed.bytes.length, size);
  });
});
