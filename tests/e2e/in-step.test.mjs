// Picture, sound and timecode in step, checked from outside on the files the real
// program makes: frame and packet counts with ffprobe, clicks in the sound, frame
// numbers painted into the picture, and the LTC read back with libltc.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp, userDirs } from './lib/app.mjs';
import { frameOf, ltcLabels } from './lib/ltc.mjs';
import { ffmpeg, renderIn } from './lib/render.mjs';
import { until } from './lib/wait.mjs';

const W = 960;
const H = 80;
const LENGTH = 4;  // seconds of every source
const NTSC = 30000 / 1001;

let base;
let dirs;

const render = (args) => renderIn(base, dirs, args);

// A ribbon of six logos, the fourth 4 rows higher from 1 s to 2.5 s (so the leveller
// has work), and a 40 × 40 patch at x 880 whose grey tells the frame's number mod 50.
// Clicks of 1 kHz, 10 ms long, start on every whole second. `times` gives frame n's
// timestamp in 1/30000 s and `keep` which frames stay: a variable rate when they skip.
function makeSource(name, { rate, frames, times, keep, sound }) {
  let g = `settb=1/30000,setpts='${times}'`;
  for (const x of [60, 200, 340, 480, 620, 760]) {
    const box = (y, when) => { g += `,drawbox=x=${x}:y=${y}:w=40:h=40:color=0xE0C020:t=fill${when}`; };
    if (x === 480) {
      box(16, ":enable='between(t,1,2.5)'");
      box(20, ":enable='not(between(t,1,2.5))'");
    } else {
      box(20, '');
    }
  }
  g += ",geq=lum='if(between(X,880,919)*between(Y,20,59),16+4*mod(N,50),lum(X,Y))':cb='cb(X,Y)':cr='cr(X,Y)'";
  if (keep) g += `,select='${keep}'`;
  const click = "if(lt(mod(t\\,1)\\,0.01)\\,sin(2*PI*1000*t)\\,0)";
  const file = path.join(base, `${name}.mp4`);
  ffmpeg(['-f', 'lavfi', '-i', `color=c=0x2E3440:s=${W}x${H}:r=${rate}`,
    ...(sound ? ['-f', 'lavfi', '-i', `aevalsrc='${click}|${click}':s=48000:d=${LENGTH}`, '-c:a', 'aac'] : []),
    '-vf', g, '-frames:v', String(frames), '-fps_mode', 'passthrough', '-video_track_timescale', '30000',
    '-c:v', 'libx264', '-qp', '0', '-pix_fmt', 'yuv420p', file]);
  return file;
}

const sources = {
  cfr25: { rate: 25, frames: 100, times: 'N*1200', sound: true },
  silent25: { rate: 25, frames: 100, times: 'N*1200', sound: false },
  // 29.97 with every tenth frame dropped: "27.x fps, 29.97 tbr".
  drops: { rate: '30000/1001', frames: 120, times: 'N*1001', keep: 'not(eq(mod(n\\,10)\\,9))', sound: true },
  dropsSilent: { rate: '30000/1001', frames: 120, times: 'N*1001', keep: 'not(eq(mod(n\\,10)\\,9))', sound: false },
  // 2 s at 29.97, then 2 s at 30.
  joined: { rate: 30, frames: 120, times: 'if(lt(N\\,60)\\,N*1001\\,60060+(N-60)*1000)', sound: true },
};

function streams(file) {
  return JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-count_packets', '-count_frames', '-show_streams',
    '-of', 'json', file])).streams;
}

// Each frame's time and painted number, in presentation order.
function numbers(file) {
  const pts = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries', 'frame=pts_time',
    '-of', 'csv=p=0', file], { encoding: 'utf8' }).split('\n').map(parseFloat).filter(Number.isFinite);
  const raw = execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-map', '0:v:0',
    '-vf', 'crop=20:20:890:30,format=gray', '-fps_mode', 'passthrough', '-f', 'rawvideo', 'pipe:1'],
  { maxBuffer: 1 << 26 });
  const out = [];
  for (let i = 0; i * 400 < raw.length; i++) {
    let sum = 0;
    for (let j = 0; j < 400; j++) sum += raw[i * 400 + j];
    out.push({ t: pts[i], k: Math.round((sum / 400) * (219 / 255) / 4) % 50 });
  }
  return out;
}

// Where clicks start in the left channel, in seconds.
function onsets(file) {
  const pcm = execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-map', '0:a:0', '-af', 'pan=mono|c0=c0',
    '-f', 's16le', '-ar', '48000', '-ac', '1', 'pipe:1'], { maxBuffer: 1 << 28 });
  const s = new Int16Array(pcm.buffer, pcm.byteOffset, pcm.length / 2);
  const found = [];
  for (let i = 0, last = -Infinity; i < s.length; i++) {
    if (Math.abs(s[i]) < 3000) continue;
    if (i - last > 4800) found.push(i / 48000);
    last = i;
  }
  return found;
}

// Checks one made file against its source: every frame and packet there, sound as
// long as the picture, the clicks where they belong, and every frame showing the
// source frame `shown` gives for its time, all within one frame.
function expectInStep(file, { rate, frames, clicks, shown }) {
  const all = streams(file);
  const v = all.find((s) => s.codec_type === 'video');
  const a = all.find((s) => s.codec_type === 'audio');
  const tick = 1 / rate;
  assert.equal(Number(v.nb_read_packets), Number(v.nb_read_frames), `${file}: packets and frames`);
  if (frames !== undefined) assert.equal(Number(v.nb_read_frames), frames, `${file}: frames`);
  assert.ok(Math.abs(Number(a.duration) - Number(v.duration)) <= tick,
    `${file}: ${a.duration} s of sound, ${v.duration} s of picture`);
  if (clicks) {
    const got = onsets(file);
    assert.equal(got.length, clicks.length, `${file}: clicks at ${got.map((t) => t.toFixed(4))}, not ${clicks}`);
    for (const [i, c] of clicks.entries()) {
      assert.ok(Math.abs(got[i] - c) <= 0.002, `${file}: click ${i} at ${got[i].toFixed(4)} s, not ${c} s`);
    }
  }
  const made = numbers(file);
  for (const f of made) {
    const s = shown(f.t);
    // The source frame shown there, or one next to it in time.
    const near = s.filter((g) => Math.abs(g.t - f.t) <= tick + 1 / 60);
    assert.ok(near.some((g) => g.k === f.k),
      `${file}: frame at ${f.t.toFixed(3)} s shows number ${f.k}, the source ${near.map((g) => g.k)} there`);
  }
  return { v, a, all };
}

before(() => {
  base = fs.mkdtempSync(path.join(os.tmpdir(), 'ls-in-step-'));
  dirs = userDirs(path.join(base, 'user'));
});
after(() => fs.rmSync(base, { recursive: true, force: true }));

const made = {};
const source = (name) => {
  if (!made[name]) {
    const file = makeSource(name, sources[name]);
    made[name] = { file, frames: numbers(file), info: streams(file).find((s) => s.codec_type === 'video') };
  }
  return made[name];
};
const avg = (info) => {
  const [n, d] = info.avg_frame_rate.split('/').map(Number);
  return n / d;
};
// The clicks a file of the source's length should hold.
const wholeSeconds = (name, end) => (sources[name].sound ? [0, 1, 2, 3].filter((t) => t < end) : undefined);

describe('a levelled copy keeps the source\'s timing', () => {
  for (const name of ['cfr25', 'drops', 'joined', 'dropsSilent']) {
    test(name, () => {
      const src = source(name);
      const out = render(['--level', '--fit', 'center', '--fps', '0', '--length', '0', '--size', `${2 * W}x${H}`,
        '--format', 'mp4', src.file]);
      assert.match(out, /Repeated logos lined up in \d+ of \d+ frames/);
      const file = path.join(base, `${name}_${2 * W}x${H}.mp4`);
      const rate = avg(src.info);
      const { v } = expectInStep(file, { rate, clicks: wholeSeconds(name, LENGTH), shown: () => src.frames });
      assert.ok(Math.abs(Number(v.nb_read_frames) - Number(src.info.duration) * rate) <= 1,
        `${v.nb_read_frames} frames for ${src.info.duration} s at ${rate}`);
    });
  }
});

describe('HAP and ProRes files left to the source\'s length', () => {
  for (const name of ['cfr25', 'joined', 'silent25']) {
    for (const format of ['hap', 'prores']) {
      test(`${name} as ${format}`, () => {
        const src = source(name);
        render(['--fit', 'center', '--fps', '0', '--length', '0', '--size', `${2 * W}x${H}`, '--format', format, src.file]);
        const file = path.join(base, `${name}_${2 * W}x${H}_${format === 'hap' ? 'HAP' : 'ProRes'}.mov`);
        expectInStep(file, { rate: avg(src.info), clicks: wholeSeconds(name, LENGTH), shown: () => src.frames });
      });
    }
  }
});

describe('picture, timecode track and LTC at one rate', () => {
  const cases = [
    { name: 'drops', rate: NTSC, nominal: 30, drop: true },
    { name: 'joined', rate: 30, nominal: 30, drop: false },
    { name: 'cfr25', rate: 25, nominal: 25, drop: false },
  ];
  for (const c of cases) {
    for (const level of [false, true]) {
      test(`${c.name}${level ? ', levelled' : ''}`, () => {
        const src = source(c.name);
        render([...(level ? ['--level'] : []), '--timecode', '--tc-start', '10:00:00:00', '--fit', 'center',
          '--fps', '0', '--length', '0', '--size', `${2 * W}x${H}`, '--format', 'mov', src.file]);
        const file = path.join(base, `${c.name}_${2 * W}x${H}_TC.mov`);
        const { v, all } = expectInStep(file, { rate: c.rate, shown: () => src.frames });
        const [n, d] = v.r_frame_rate.split('/').map(Number);
        assert.ok(Math.abs(n / d - c.rate) < 1e-6, `picture at ${v.r_frame_rate}`);
        const tmcd = all.find((s) => s.codec_tag_string === 'tmcd');
        const [tn, td] = tmcd.avg_frame_rate.split('/').map(Number);
        assert.ok(Math.abs(tn / td - c.rate) < 1e-6, `timecode track at ${tmcd.avg_frame_rate}`);
        assert.equal(tmcd.tags.timecode, c.drop ? '10:00:00;00' : '10:00:00:00');
        // One LTC frame per picture frame, counted on from the track's start.
        const labels = ltcLabels(file);
        assert.equal(labels[0], tmcd.tags.timecode);
        assert.ok(labels.every((l) => l.includes(';') === c.drop), labels[1]);
        assert.ok(Math.abs(labels.length - Number(v.nb_read_frames)) <= 1, `${labels.length} LTC frames, ${v.nb_read_frames} pictures`);
        assert.equal(frameOf(labels.at(-1), c.nominal) - frameOf(labels[0], c.nominal), labels.length - 1);
      });
    }
  }
});

describe('running files at 29.97', () => {
  let env, app, dir;
  before(async () => {
    env = await setup();
    dir = path.join(env.ns.dir, 'spots');
    fs.mkdirSync(dir);
    app = await startApp(env.ns, env.dirs, { env: { TZ: 'UTC' } });
  });
  after(() => env.cleanup());

  test('a reel of spots with and without sound has the plan\'s frames, and each spot its sound and picture on time', async () => {
    const loud = source('cfr25');
    const silent = source('silent25');
    const sponsors = [
      { id: 'a', name: 'A', seconds: 3, files: { North: loud.file }, spots: { h1: 2 } },
      { id: 'b', name: 'B', seconds: 2, files: { North: silent.file }, spots: { h1: 2 } },
      { id: 'c', name: 'C', seconds: 1.5, files: { North: loud.file }, spots: { h1: 2 } },
    ];
    const playlist = {
      match: { name: 'Night', date: '2026-03-14', kickoff: '19:30' },
      screens: [{ name: 'North', w: W, h: H, fps: 29.97 }],
      sponsors, periods: [{ id: 'h1', name: '1st half', seconds: 13 }],
    };
    const res = await app.api('/api/playlist/make', { playlist, format: 'mp4+hap+prores' });
    assert.equal(res.status, 200, res.body);
    const st = await until('the running files', async () => {
      const now = (await app.api('/api/status')).json;
      return !now.running && now;
    }, 240000, 200);
    const o = st.outputs[0];
    assert.equal(o.status, 'done', JSON.stringify(o));

    const plan = (await app.api('/api/playlist/plan', { playlist })).json;
    const spots = plan.playlist.periods[0].spots;
    const rate = NTSC;
    const frameAt = (t) => Math.round(t * 29.97);
    const end = spots.at(-1).at + spots.at(-1).seconds;
    assert.equal(end, 13);
    // Each spot starts on the frame its time in the period falls on.
    const starts = spots.map((s) => frameAt(s.at) / rate);
    // The source's clicks, each spot's from its start to the start of the next.
    const clicks = [];
    for (const [i, s] of spots.entries()) {
      const next = frameAt(s.at + s.seconds) / rate;
      if (s.files.North !== loud.file) continue;
      for (let t = starts[i]; t < next - 0.001; t++) clicks.push(t);
    }
    // Which source frames a time of the reel shows.
    const spotAt = (t) => {
      let i = starts.length - 1;
      while (i > 0 && starts[i] > t + 1e-6) i--;
      return i;
    };
    for (const file of o.files) {
      expectInStep(file, {
        rate, frames: frameAt(end), clicks,
        shown: (t) => {
          const i = spotAt(t);
          const src = spots[i].files.North === loud.file ? loud : silent;
          return src.frames.map((g) => ({ t: g.t + starts[i], k: g.k }));
        },
      });
    }
  });
});
