// Running files through the API of the real program: a playlist's periods rendered
// into one file per type, checked with ffprobe; refusals before any job; cancel.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function ffmpeg(args) {
  const r = spawnSync('ffmpeg', ['-hide_banner', '-nostdin', '-y', '-loglevel', 'error', ...args]);
  assert.equal(r.status, 0, String(r.stderr));
}

function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries',
    'stream=codec_type,codec_name,nb_read_frames,duration:format=duration:format_tags=major_brand,comment',
    '-of', 'json', file]);
  assert.equal(r.status, 0, String(r.stderr));
  return JSON.parse(String(r.stdout));
}

async function finished(app, ms = 240000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const st = (await app.api('/api/status')).json;
    if (!st.running) return st;
    if (Date.now() > deadline) throw new Error(`job still running: ${JSON.stringify(st)}`);
    await sleep(200);
  }
}

// Processes whose command line mentions text.
function processesNaming(text) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(text)) found.push(Number(pid));
    } catch { /* gone */ }
  }
  return found;
}

describe('running files', () => {
  let env, app, dir, spotA, spotB, narrow;
  const folder = (name) => path.join(env.dirs.docs, 'Lumastrider Playlists', name);
  const playlist = (name, sponsors, periods) => ({
    match: { name, date: '2026-03-14', kickoff: '15:00' },
    screens: [{ name: 'North', w: 1920, h: 64, fps: 50 }],
    sponsors, periods,
  });

  before(async () => {
    env = await setup();
    dir = path.join(env.ns.dir, 'spots');
    fs.mkdirSync(dir);
    // A's sound is shorter than its picture, so every loop of it needs padding.
    spotA = path.join(dir, "a's spot.mp4");
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=1920x64:r=25:d=3', '-f', 'lavfi', '-i', 'sine=f=440:d=2',
      '-c:v', 'libx264', '-c:a', 'aac', spotA]);
    spotB = path.join(dir, 'b.mov');
    ffmpeg(['-f', 'lavfi', '-i', 'smptebars=s=1920x64:r=50:d=4', '-c:v', 'mpeg4', spotB]);
    narrow = path.join(dir, 'narrow.mp4');
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=1280x64:r=25:d=1', '-c:v', 'libx264', narrow]);
    app = await startApp(env.ns, env.dirs, { env: { TZ: 'UTC' } });
  });
  after(() => env.cleanup());

  test('a fill period becomes MP4, MOV and HAP files of exact length, in sync, with no segments left', async () => {
    const p = playlist('Derby', [
      { id: 'a', name: 'A', seconds: 7.5, files: { North: spotA }, spots: { h1: 1 } },
      { id: 'b', name: 'B', seconds: 10, files: { North: ` ${spotB} ` }, spots: { h1: 1 } },
    ], [{ id: 'h1', name: '1st half', seconds: 60, fill: true }]);
    const res = await app.api('/api/playlist/make', { playlist: p, format: 'mp4+mov+hap' });
    assert.equal(res.status, 200, res.body);
    assert.deepEqual(res.json, { ok: true, folder: folder('Derby 2026-03-14') });

    const again = await app.api('/api/playlist/make', { playlist: p, format: 'mp4' });
    assert.equal(again.status, 400);
    assert.equal(again.json.error, 'a conversion is already running');

    const st = await finished(app);
    assert.equal(st.outputs.length, 1);
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));
    assert.equal(o.progress, 1);
    assert.equal(o.source, '1st half');
    const stem = path.join(folder('Derby 2026-03-14'), 'Derby 2026-03-14_1st half_1920x64');
    assert.deepEqual(o.files, [`${stem}.mov`, `${stem}.mp4`, `${stem}_HAP.mov`]);
    assert.match(o.spec, /^50 fps · 1:00 · \d+ spots · /);

    const plan = (await app.api('/api/playlist/plan', { playlist: p })).json;
    const spots = plan.playlist.periods[0].spots;
    const frames = spots.reduce((n, s) => n + Math.round(s.seconds * 50), 0);
    assert.equal(frames, 3000);
    assert.equal(Number(o.spec.match(/· (\d+) spots/)[1]), spots.length);
    for (const f of o.files) {
      const info = probe(f);
      const v = info.streams.find((s) => s.codec_type === 'video');
      const a = info.streams.find((s) => s.codec_type === 'audio');
      assert.equal(Number(v.nb_read_frames), frames, f);
      assert.ok(Math.abs(Number(v.duration) - 60) <= 0.02, `${f}: ${v.duration}`);
      assert.ok(Math.abs(Number(a.duration) - Number(v.duration)) <= 0.02, `${f}: ${a.duration} vs ${v.duration}`);
      assert.equal(v.codec_name, f.endsWith('_HAP.mov') ? 'hap' : 'h264');
      assert.match(info.format.tags.comment, /^Made with Lumastrider /);
      if (f.endsWith('.mp4')) assert.equal(info.format.tags.major_brand, 'mp42');
    }
    const log = (await app.api('/api/log', { since: 0 })).json.lines;
    assert.ok(log.some((l) => l.k === 'step' && l.s === `Running files for Derby: 1 file set in ${folder('Derby 2026-03-14')}`));
    const left = fs.readdirSync(folder('Derby 2026-03-14'));
    assert.deepEqual(left.filter((n) => n.startsWith('.segments-') || n.includes('.tmp-')), []);
  });

  test('a spot of the wrong size or without a video is refused before any job or folder', async () => {
    const before = (await app.api('/api/status')).json;
    const cases = [
      [{ North: narrow }, 'A’s video narrow.mp4 is 1280 × 64, but North is 1920 × 64. Make it for that screen in Batch convert first'],
      [{ South: spotA }, 'A has no video for North yet'],
      [{ North: 'http://example.com/a.mp4' },
        'A’s video a.mp4 can’t be read: "http://example.com/a.mp4" is not a whole path: give the path from the top folder (/)'],
      [{ North: '/nowhere/a.mp4' }, 'A’s video a.mp4 can’t be read: file not found'],
    ];
    for (const [files, error] of cases) {
      const p = playlist('Refused', [{ id: 'a', name: 'A', seconds: 5, files, spots: { h1: 1 } }],
        [{ id: 'h1', name: 'Half', seconds: 5 }]);
      const res = await app.api('/api/playlist/make', { playlist: p, format: 'mp4' });
      assert.equal(res.status, 400, res.body);
      assert.equal(res.json.error, error);
    }
    assert.deepEqual((await app.api('/api/status')).json.outputs, before.outputs);
    assert.equal(fs.existsSync(folder('Refused 2026-03-14')), false);
  });

  test('cancel during the second reel keeps the first and leaves nothing of the rest', async () => {
    const p = playlist('Cancel', [
      { id: 'a', name: 'A', seconds: 2, files: { North: spotB }, spots: { p1: 1 } },
      { id: 'b', name: 'B', seconds: 900, files: { North: spotB }, spots: { p2: 1, p3: 1 } },
    ], ['p1', 'p2', 'p3'].map((id) => ({ id, name: `Part ${id}`, seconds: 900 })));
    const res = await app.api('/api/playlist/make', { playlist: p, format: 'mov' });
    assert.equal(res.status, 200, res.body);
    for (let i = 0; i < 600; i++) {
      const st = (await app.api('/api/status')).json;
      if (st.outputs[1].status === 'running' && st.outputs[1].progress > 0) break;
      await sleep(100);
    }
    assert.deepEqual((await app.api('/api/cancel')).json, { ok: true });
    const st = await finished(app, 20000);
    assert.deepEqual(st.outputs.map((o) => [o.status, o.error ?? '']), [
      ['done', ''], ['error', 'cancelled'], ['error', 'cancelled'],
    ]);
    const dirCancel = folder('Cancel 2026-03-14');
    assert.deepEqual(fs.readdirSync(dirCancel), ['Cancel 2026-03-14_Part p1_1920x64.mov']);
    assert.deepEqual(processesNaming(dirCancel), []);
  });
});
