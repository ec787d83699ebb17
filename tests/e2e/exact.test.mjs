// Outputs exact to the pixel and the frame, checked from outside: sizes and rates
// with ffprobe, zone and tile columns in decoded frames, timecode sound with libltc.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp, userDirs } from './lib/app.mjs';
import { frameOf, ltcLabels } from './lib/ltc.mjs';
import { ffmpeg, renderIn } from './lib/render.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let base;
let dirs;
let plain;  // 1920 × 1080, light grey with black bands at top and bottom

const render = (args) => renderIn(base, dirs, args);

function streams(file) {
  return JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', file])).streams;
}

// The luma of one row of the frame at t seconds, w columns from column 0.
function lumaRow(file, y, w, t = 0) {
  return execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-ss', String(t), '-i', file, '-frames:v', '1',
    '-vf', `format=gray,crop=${w}:1:0:${y}`, '-f', 'rawvideo', 'pipe:1'], { maxBuffer: 1 << 24 });
}

// Each column as 'k' (black), 'b' (the background #406080) or 'c' (the grey content).
const classes = (row) => Array.from(row, (l) => (l < 54 ? 'k' : l < 150 ? 'b' : 'c')).join('');

// The columns of one row of a whole-tiles output: content on the tiles centred in
// each visible section, background beside them, black in the zones.
function expectedRow(w, zones, tw) {
  const row = Array(w).fill('k');
  const dark = zones.map(([a, b]) => [Math.min(a, b), Math.max(a, b)]).sort((p, q) => p[0] - q[0]);
  const sections = [];
  let at = 0;
  for (const [lo, hi] of dark) {
    if (at < lo) sections.push([at, lo - at]);
    at = Math.max(at, hi);
  }
  if (at < w) sections.push([at, w - at]);
  for (const [x, sw] of sections) {
    const n = Math.floor(sw / tw);
    const off = Math.floor((sw - n * tw) / 2);
    for (let i = 0; i < sw; i++) row[x + i] = i >= off && i < off + n * tw ? 'c' : 'b';
  }
  return row.join('');
}

// The first column where two class rows differ, with what stands there.
function firstDifference(got, want) {
  for (let i = 0; i < want.length; i++) {
    if (got[i] !== want[i]) return `column ${i}: ${got.slice(Math.max(0, i - 3), i + 4)} for ${want.slice(Math.max(0, i - 3), i + 4)}`;
  }
  return got.length === want.length ? null : `width ${got.length} for ${want.length}`;
}

before(() => {
  base = fs.mkdtempSync(path.join(os.tmpdir(), 'ls-exact-'));
  dirs = userDirs(path.join(base, 'user'));
  plain = path.join(base, 'plain.mp4');
  ffmpeg(['-f', 'lavfi', '-i', 'color=c=0xE0E0E0:s=1920x1080:r=25:d=1',
    '-vf', 'drawbox=x=0:y=0:w=1920:h=120:color=black:t=fill,drawbox=x=0:y=960:w=1920:h=120:color=black:t=fill',
    '-c:v', 'libx264', '-pix_fmt', 'yuv420p', plain]);
});
after(() => fs.rmSync(base, { recursive: true, force: true }));

describe('odd columns', () => {
  test('--render centres whole tiles on odd gaps in every file type', () => {
    const out = render(['--format', 'mp4+hap+prores', '--fit', 'center', '--fps', '25', '--length', '1',
      '--size', '1000x80', plain]);
    assert.match(out, /1000x80: 7 tiles of 142px, gaps 3\/3 ->/);
    for (const name of ['plain_1000x80.mp4', 'plain_1000x80_HAP.mov', 'plain_1000x80_ProRes.mov']) {
      const file = path.join(base, name);
      const v = streams(file).find((s) => s.codec_type === 'video');
      assert.deepEqual([v.width, v.height], [1000, 80], name);
      // The detected background is black: 3 columns of it at each end.
      assert.equal(firstDifference(classes(lumaRow(file, 40, 1000)), `kkk${'c'.repeat(994)}kkk`), null, name);
    }
  });

  describe('through the API', () => {
    let env, app, out;
    before(async () => {
      env = await setup();
      app = await startApp(env.ns, env.dirs, { env: { TMPDIR: base } });
      out = path.join(env.ns.dir, 'out');
      fs.mkdirSync(out);
    });
    after(() => env.cleanup());

    // Built-in boards with zones on odd columns, and a custom one.
    const boards = [
      { venue: 'Hard Rock Stadium', screen: 'Ribbonboard endzone (Dolphins games)', w: 8092, h: 84, zones: [[3783, 4309]] },
      { venue: 'U.S. Bank Stadium', screen: 'South upper level ribbon', w: 13580, h: 84, zones: [[2795, 4419], [12846, 13580]] },
      { venue: 'City Arena', screen: 'Concert ribbon', w: 7936, h: 56, zones: [[1307, 1317], [6619, 6629]] },
      { venue: 'Test', screen: 'Odd zone', w: 1000, h: 80, zones: [[401, 501]] },
    ];
    const screens = boards.map((b) => ({ venue: b.venue, screen: b.screen, w: b.w, h: b.h, on: true,
      gaps: b.zones.map(([from, to]) => ({ from, to })) }));
    const options = { format: 'mp4+hap+prores', fit: 'center', fps: 5, duration: 1, background: '#406080' };

    async function finished() {
      for (const deadline = Date.now() + 240000; Date.now() < deadline; await sleep(200)) {
        const st = (await app.api('/api/status')).json;
        if (!st.running) return st;
      }
      throw new Error('job still running');
    }

    test('each board is made at its size with tiles, pads and zones on their columns', async () => {
      const res = await app.api('/api/start', { path: plain, outDir: out, screens, options });
      assert.deepEqual(res.json, { ok: true }, res.body);
      const st = await finished();
      assert.equal(st.outputs.length, boards.length);
      for (const [i, b] of boards.entries()) {
        const rec = st.outputs[i];
        assert.equal(rec.status, 'done', JSON.stringify(rec));
        assert.equal(rec.files.length, 3, b.screen);
        const want = expectedRow(b.w, b.zones, Math.round((1920 * b.h) / 1080));
        for (const file of rec.files) {
          const v = streams(file).find((s) => s.codec_type === 'video');
          assert.deepEqual([v.width, v.height], [b.w, b.h], file);
          assert.equal(firstDifference(classes(lumaRow(file, b.h / 2, b.w)), want), null, file);
        }
      }
    });

    test('the preview of those boards renders', async () => {
      const res = await app.api('/api/preview', { path: plain, outDir: out, screens, options, at: 0 });
      assert.equal(res.status, 200, res.body);
      assert.equal(res.json.items.length, boards.length);
    });

    test('the Field 360 stitch keeps its one column of background at each end', async () => {
      const field = { venue: 'Optus Stadium', screen: 'Field', w: 3122, h: 108, on: true };
      const res = await app.api('/api/start', { path: plain, outDir: out, screens: [field],
        fullLengths: [{ venue: 'Optus Stadium', name: 'Field 360' }], options: { ...options, format: 'mp4', fit: 'asis' } });
      assert.deepEqual(res.json, { ok: true }, res.body);
      const st = await finished();
      const full = st.outputs[1];
      assert.equal(full.status, 'done', JSON.stringify(full));
      const v = streams(full.path).find((s) => s.codec_type === 'video');
      assert.deepEqual([v.width, v.height], [14868, 324]);
      // 11 tiles of 3122 from column 1 of 34344; rows of 14868, the last 4608 wide.
      assert.equal(classes(lumaRow(full.path, 54, 4)), 'bccc');
      const last = classes(lumaRow(full.path, 2 * 108 + 54, 14868));
      assert.equal(last.slice(4600, 4612), 'cccccccbbbbb');
      assert.equal(last.indexOf('c', 4607), -1);
    });
  });
});

describe('rates and timecode sound', () => {
  test('a variable-rate source is made at the rate its timecode runs at', () => {
    // 100 frames over 4 s on a 1/30 s grid: "25 fps, 30 tbr".
    const vfr = path.join(base, 'vfr.mp4');
    ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=320x80:r=25:d=4', '-vf', "settb=1/30,setpts='round(N*119/99)'",
      '-fps_mode', 'passthrough', '-enc_time_base', '1/30', '-video_track_timescale', '30', '-c:v', 'libx264',
      '-pix_fmt', 'yuv420p', vfr]);
    const src = streams(vfr)[0];
    assert.deepEqual([src.r_frame_rate, src.avg_frame_rate], ['30/1', '25/1']);

    render(['--fps', '0', '--length', '0', '--timecode', '--tc-start', '10:00:00:00', '--format', 'mov',
      '--size', '640x80', vfr]);
    const file = path.join(base, 'vfr_640x80_TC.mov');
    const all = streams(file);
    const v = all.find((s) => s.codec_type === 'video');
    const tmcd = all.find((s) => s.codec_tag_string === 'tmcd');
    assert.deepEqual([v.r_frame_rate, v.nb_frames], ['25/1', '100']);
    const [num, den] = tmcd.avg_frame_rate.split('/').map(Number);
    assert.equal(num / den, 25);
    const labels = ltcLabels(file);
    assert.equal(labels[0], '10:00:00:00');
    assert.ok(labels.length >= 99, `${labels.length} LTC frames`);
    assert.equal(frameOf(labels.at(-1), 25) - frameOf(labels[0], 25), labels.length - 1);
  });

  const loops = [
    { name: '25 fps', d: 1, fps: 25, length: 5, nominal: 25 },
    { name: '29.97 fps', d: 1, fps: 29.97, length: 3, nominal: 30 },
    { name: 'a 0.5 s source', d: 0.5, fps: 25, length: 3, nominal: 25 },
  ];
  for (const c of loops) {
    test(`timecode sound runs to the picture's end on a looped source at ${c.name}`, () => {
      const stem = `loop${String(c.d).replace('.', '')}_${c.nominal}`;
      const src = path.join(base, `${stem}.mp4`);
      ffmpeg(['-f', 'lavfi', '-i', `testsrc2=s=320x80:r=25:d=${c.d}`, '-f', 'lavfi', '-i', `sine=d=${c.d}`,
        '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-shortest', src]);
      render(['--fps', String(c.fps), '--length', String(c.length), '--timecode', '--format', 'mov+mp4',
        '--size', '640x80', src]);
      for (const ext of ['mov', 'mp4']) {
        const file = path.join(base, `${stem}_640x80_TC.${ext}`);
        const all = streams(file);
        const v = all.find((s) => s.codec_type === 'video');
        const a = all.find((s) => s.codec_type === 'audio');
        assert.ok(Math.abs(Number(a.duration) - Number(v.duration)) <= 1 / c.fps, `${ext}: ${a.duration} of ${v.duration}`);
        const labels = ltcLabels(file);
        const frames = Math.round(c.length * c.fps);
        assert.equal(frameOf(labels[0], c.nominal), 0, ext);
        assert.ok(labels.length >= frames - 1, `${ext}: ${labels.length} LTC frames of ${frames}`);
        assert.equal(frameOf(labels.at(-1), c.nominal), labels.length - 1, ext);
      }
    });
  }

  test('a start frame at the rate or above starts track and LTC on the same clamped frame', () => {
    const src = path.join(base, 'loop1_25.mp4');
    if (!fs.existsSync(src)) ffmpeg(['-f', 'lavfi', '-i', 'testsrc2=s=320x80:r=25:d=1', src]);
    const out = render(['--fps', '25', '--length', '1', '--timecode', '--tc-start', '10:00:00:30', '--format', 'mov',
      '--size', '640x80', src]);
    assert.match(out, /timecode from 10:00:00:24 on the right channel/);
    const file = path.join(base, 'loop1_25_640x80_TC.mov');
    const tmcd = streams(file).find((s) => s.codec_tag_string === 'tmcd');
    assert.equal(tmcd.tags.timecode, '10:00:00:24');
    assert.equal(ltcLabels(file)[0], '10:00:00:24');
  });
});

describe('levelled copy', () => {
  test('keeps the colour of the source where nothing moved', () => {
    // A 4:2:0 ribbon of six logos, the fourth 4 rows higher from 1 s to 2.5 s.
    let graph = '';
    for (const x of [60, 200, 340, 480, 620, 760]) {
      const box = (y, when) => {
        graph += `,drawbox=x=${x}:y=${y}:w=40:h=40:color=0xE0C020:t=fill${when}`
          + `,drawbox=x=${x + 10}:y=${y + 10}:w=20:h=12:color=0x203040:t=fill${when}`;
      };
      if (x === 480) {
        box(16, ":enable='between(t,1,2.5)'");
        box(20, ":enable='not(between(t,1,2.5))'");
      } else {
        box(20, '');
      }
    }
    const dir = fs.mkdtempSync(path.join(base, 'level-'));
    const src = path.join(dir, 'logos.mp4');
    ffmpeg(['-f', 'lavfi', '-i', 'color=c=0x2E3440:s=960x80:r=25:d=4', '-vf', `null${graph}`, '-c:v', 'libx264',
      '-qp', '0', '-pix_fmt', 'yuv420p', src]);
    const args = ['--fit', 'center', '--fps', '25', '--length', '1', '--size', '2000x80'];
    const levelled = render([...args, '--level', src]);
    assert.match(levelled, /Repeated logos lined up in \d+ of 100 frames/);
    const made = path.join(dir, 'logos_2000x80.mp4');
    const frame = () => execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-ss', '0.5', '-i', made, '-frames:v', '1',
      '-vf', 'format=gray', '-f', 'rawvideo', 'pipe:1']);
    const withLevel = frame();
    render([...args, src]);
    const without = frame();
    // Before 1 s nothing moved: the whole frame, pads included, within one code value.
    let worst = 0;
    for (let i = 0; i < without.length; i++) worst = Math.max(worst, Math.abs(withLevel[i] - without[i]));
    assert.equal(withLevel.length, 2000 * 80);
    assert.ok(worst <= 1, `luma differs by up to ${worst}`);
  });
});
