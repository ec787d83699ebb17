// "--render": the command-line renderer of the real program on small lavfi sources.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { binary, userDirs } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const version = /^Lumastrider \d+\.\d+\.\d+\n/;

let base;
let dirs;
let tmp;  // the run's temporary folder, where levelled copies go

// Makes a fixture with ffmpeg from lavfi arguments.
function make(name, args) {
  const file = path.join(base, name);
  execFileSync('ffmpeg', ['-v', 'error', '-y', ...args, file]);
  return file;
}

// Runs the renderer in folder to its end; returns {status, stdout, stderr}.
function render(args, cwd = base) {
  const run = spawnSync(binary, ['--render', ...args], { cwd, env: { ...dirs.env, TMPDIR: tmp }, encoding: 'utf8' });
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

function probe(file) {
  return JSON.parse(execFileSync('ffprobe', ['-v', 'error', '-show_streams', '-show_format', '-of', 'json', file]));
}

// The file names in a folder, sorted.
const listing = (dir) => fs.readdirSync(dir).sort();

// A 960 × 80 ribbon, 4 s, lossless: six copies of a logo, the fourth 4 rows higher
// from 1 s to 2.5 s, so the level check finds it out of line.
function ribbon() {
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
  return make('ribbon.mkv', ['-f', 'lavfi', '-i', 'color=c=0x203040:s=960x80:r=25:d=4', '-vf', `null${graph}`,
    '-c:v', 'ffv1', '-pix_fmt', 'bgr0']);
}

describe('command-line render', () => {
  before(() => {
    base = fs.mkdtempSync(path.join(os.tmpdir(), 'ls-render-'));
    dirs = userDirs(path.join(base, 'user'));
    tmp = path.join(base, 'tmp');
    fs.mkdirSync(tmp);
    fs.mkdirSync(path.join(base, 'src'));
    make('src/clip.mp4', ['-f', 'lavfi', '-i', 'testsrc2=s=64x16:r=25:d=1', '-f', 'lavfi', '-i', 'sine=d=1',
      '-shortest', '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-c:a', 'aac']);
  });
  after(() => fs.rmSync(base, { recursive: true, force: true }));

  test('mov+mp4 makes both files at the size, rate and length asked for, with sound and tags', () => {
    const src = path.join(base, 'src');
    const run = render(['--format', 'mov+mp4', '--fps', '30', '--length', '1.5', '--size', '256x32', 'clip.mp4'], src);
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stdout, version);
    const lines = run.stdout.split('\n');
    assert.match(lines[1], /^clip\.mp4: 64x16 25fps 1\.00s, background #[0-9A-F]{6}$/);
    assert.ok(lines.includes('  256x32: 2 tiles of 128px, gaps 0/0 -> [clip_256x32.mp4 clip_256x32.mov]'), run.stdout);
    assert.deepEqual(listing(src), ['clip.mp4', 'clip_256x32.mov', 'clip_256x32.mp4']);

    for (const [name, brand] of [['clip_256x32.mp4', 'mp42'], ['clip_256x32.mov', 'qt  ']]) {
      const info = probe(path.join(src, name));
      const video = info.streams.find((s) => s.codec_type === 'video');
      const audio = info.streams.find((s) => s.codec_type === 'audio');
      assert.equal(video.codec_name, 'h264', name);
      assert.deepEqual([video.width, video.height, video.r_frame_rate], [256, 32, '30/1'], name);
      assert.ok(Math.abs(Number(info.format.duration) - 1.5) < 0.1, `${name}: ${info.format.duration}`);
      assert.deepEqual([audio.codec_name, audio.sample_rate, audio.channels], ['aac', '48000', 2], name);
      assert.equal(video.color_primaries, 'smpte170m', name);
      assert.equal(info.format.tags.major_brand, brand, name);
      assert.match(info.format.tags.comment, /^Made with Lumastrider \d+\.\d+\.\d+ \(.+\)$/, name);
    }
  });

  test('bad arguments exit with 2 and make nothing', () => {
    const cases = [
      [['--size', '1408', 'src/clip.mp4'], 'bad --size "1408" (use WIDTHxHEIGHT, e.g. 1408x136)\n'],
      [['--format', 'avi', 'src/clip.mp4'], '--format avi: use mp4, mov, hap, prores, both, or a list like mp4+mov+hap\n'],
      [['--size', '15x80', 'src/clip.mp4'], '15x80 isn\'t a usable size (use even numbers, at least 16)\n'],
      [['--format', 'hap', '--size', '1410x80', 'src/clip.mp4'], 'HAP needs sizes divisible by 4; 1410x80 isn\'t\n'],
    ];
    const before = listing(path.join(base, 'src'));
    for (const [args, message] of cases) {
      const run = render(args);
      assert.equal(run.status, 2, args.join(' '));
      assert.equal(run.stderr, message);
      assert.match(run.stdout, version);
    }
    assert.deepEqual(listing(path.join(base, 'src')), before);
  });

  test('--detect reports every file and makes nothing; a missing file exits with 1', () => {
    const dir = fs.mkdtempSync(path.join(base, 'detect-'));
    fs.copyFileSync(path.join(base, 'src', 'clip.mp4'), path.join(dir, 'a.mp4'));
    fs.copyFileSync(path.join(base, 'src', 'clip.mp4'), path.join(dir, 'b.mp4'));
    let run = render(['--detect', 'a.mp4', 'b.mp4'], dir);
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stdout, /^a\.mp4: 64x16 25fps 1\.00s, background .*\n {2}content: .* \(steady share \d\.\d\d, \d+\.\ds\)\n/m);
    assert.match(run.stdout, /^b\.mp4: 64x16 25fps 1\.00s/m);
    assert.deepEqual(listing(dir), ['a.mp4', 'b.mp4']);

    run = render(['--detect', 'missing.mp4', 'a.mp4'], dir);
    assert.equal(run.status, 1);
    assert.equal(run.stderr, 'missing.mp4: file not found\n');
    assert.match(run.stdout, /^a\.mp4: /m);
  });

  test('--timecode with --tc-start names the files "_TC" and starts their timecode there', () => {
    const dir = fs.mkdtempSync(path.join(base, 'tc-'));
    fs.copyFileSync(path.join(base, 'src', 'clip.mp4'), path.join(dir, 'clip.mp4'));
    const run = render(['--timecode', '--tc-start', '10:00:00:00', '--format', 'mov', '--fps', '25', '--length', '1',
      '--size', '64x16', '--size', '128x32', 'clip.mp4'], dir);
    assert.equal(run.status, 0, run.stderr);
    for (const size of ['64x16', '128x32']) {
      assert.ok(run.stdout.includes(`  ${size}: timecode from 10:00:00:00 on the right channel\n`), run.stdout);
      const info = probe(path.join(dir, `clip_${size}_TC.mov`));
      const tmcd = info.streams.find((s) => s.codec_tag_string === 'tmcd');
      assert.equal(tmcd?.tags?.timecode, '10:00:00:00', size);
      const audio = info.streams.find((s) => s.codec_type === 'audio');
      assert.deepEqual([audio.codec_name, audio.channels], ['pcm_s24le', 2], size);
    }
  });

  test('"both" makes the MP4 and the HAP file with the HAP ffmpeg', () => {
    const dir = fs.mkdtempSync(path.join(base, 'hap-'));
    fs.copyFileSync(path.join(base, 'src', 'clip.mp4'), path.join(dir, 'clip.mp4'));
    const wrapper = path.join(dir, 'ffmpeg-hap');
    fs.writeFileSync(wrapper, `#!/bin/sh\necho "$*" >>"${dir}/hap-calls.log"\nexec ffmpeg "$@"\n`, { mode: 0o755 });
    const run = spawnSync(binary, ['--render', '--format', 'both', '--length', '1', '--size', '64x16', 'clip.mp4'],
      { cwd: dir, env: { ...dirs.env, TMPDIR: tmp, MOSAICOR_FFMPEG_HAP: wrapper }, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    assert.ok(run.stdout.includes('-> [clip_64x16.mp4 clip_64x16_HAP.mov]\n'), run.stdout);
    const calls = fs.readFileSync(path.join(dir, 'hap-calls.log'), 'utf8').trim().split('\n');
    assert.equal(calls.length, 1);  // the encode only; probing and detection use the normal ffmpeg
    assert.match(calls[0], / file:\S+\/clip_64x16\.tmp-\d+-\w+\.mp4 .* file:\S+\/clip_64x16_HAP\.tmp-\d+-\w+\.mov$/);
    assert.equal(probe(path.join(dir, 'clip_64x16_HAP.mov')).streams[0].codec_name, 'hap');
  });

  test('files are written under temporaries: a stopped or killed rerun keeps the finished file', async () => {
    const dir = fs.mkdtempSync(path.join(base, 'rerun-'));
    fs.copyFileSync(path.join(base, 'src', 'clip.mp4'), path.join(dir, 'clip.mp4'));
    const out = path.join(dir, 'clip_64x16.mp4');
    const quick = ['--length', '1', '--size', '64x16', 'clip.mp4'];
    assert.equal(render(quick, dir).status, 0);
    const good = fs.readFileSync(out);

    // A long rerun over the same name, stopped once its temporary shows, then killed.
    const temporary = /^clip_64x16\.tmp-\d+-.+\.mp4$/;
    for (const signal of ['SIGTERM', 'SIGKILL']) {
      const proc = spawn(binary, ['--render', '--length', '120', '--size', '64x16', 'clip.mp4'],
        { cwd: dir, env: { ...dirs.env, TMPDIR: tmp }, stdio: 'ignore' });
      const exited = new Promise((resolve) => proc.on('exit', (code, sig) => resolve({ code, sig })));
      const deadline = Date.now() + 20000;
      while (!listing(dir).some((f) => temporary.test(f))) {
        assert.ok(Date.now() < deadline && proc.exitCode === null, 'no temporary was started');
        await sleep(20);
      }
      proc.kill(signal);
      const end = await exited;
      assert.deepEqual(fs.readFileSync(out), good, signal);
      if (signal === 'SIGTERM') {
        assert.deepEqual(end, { code: 1, sig: null });
        assert.deepEqual(listing(dir), ['clip.mp4', 'clip_64x16.mp4']);
      }
    }
    // The killed run's temporary goes when the next run writes that file.
    assert.ok(listing(dir).some((f) => temporary.test(f)));
    assert.equal(render(quick, dir).status, 0);
    assert.deepEqual(listing(dir), ['clip.mp4', 'clip_64x16.mp4']);
    assert.equal(probe(out).streams[0].width, 64);
  });

  test('--level renders a lined-up copy and removes it, also when the run is stopped', async () => {
    const src = ribbon();
    const args = ['--level', '--length', '1', '--size', '960x80', src];
    const run = render(args);
    assert.equal(run.status, 0, run.stderr);
    assert.match(run.stdout, /level: repeated logos are up to 4 px out of line .*, e\.g\. repeats starting at x \[480\]\n/);
    assert.match(run.stdout, /^ {2}Repeated logos lined up in \d+ of 100 frames\n/m);
    assert.ok(fs.existsSync(path.join(base, 'ribbon_960x80.mp4')));
    assert.deepEqual(listing(tmp), []);

    // SIGTERM while the copy is being made: the copy goes, and the run counts as failed.
    const proc = spawn(binary, ['--render', ...args], { env: { ...dirs.env, TMPDIR: tmp }, stdio: 'ignore' });
    const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
    const deadline = Date.now() + 20000;
    while (!listing(tmp).some((f) => /^lumastrider-level-.+\.mkv$/.test(f))) {
      assert.ok(Date.now() < deadline && proc.exitCode === null, 'no levelled copy was started');
      await sleep(20);
    }
    proc.kill('SIGTERM');
    assert.deepEqual(await exited, { code: 1, signal: null });
    assert.deepEqual(listing(tmp), []);
  });
});
