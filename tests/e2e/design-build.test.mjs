// Design builds through the API of the real program: PNG tiles become still and
// scrolling clips beside the tile and the design document, checked with ffprobe.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';
import { makePNG, pngTexts } from './lib/png.mjs';

const dataURL = (png) => `data:image/png;base64,${png.toString('base64')}`;

function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-of', 'json', file]);
  return JSON.parse(String(r.stdout)).streams;
}

// The raw RGB bytes of one frame of a clip.
function frameRGB(file, n) {
  const r = spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-vf', `select=eq(n\\,${n})`, '-frames:v', '1',
    '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], { maxBuffer: 1 << 28 });
  return r.stdout;
}

describe('design builds', () => {
  let env, app, designs;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    designs = path.join(env.dirs.docs, 'Lumastrider Designs');
  });
  after(() => env.cleanup());

  test('info names the designs folder, the rate and the longest clip', async () => {
    const res = await app.api('/api/design/info');
    assert.deepEqual(res.json, { folder: designs, fps: 50, maxLength: 300 });
  });

  test('a still tile becomes 250 PNG frames beside the tagged tile and the design', async () => {
    const png = makePNG(100, 16, () => [255, 0, 0, 255]);
    const res = await app.api('/api/design/build', { name: 'Red', png: dataURL(png), design: '{"v":1}', mode: 'static' });
    assert.equal(res.status, 200, res.body);
    const folder = path.join(designs, 'Red');
    assert.deepEqual(Object.keys(res.json), ['background', 'design', 'folder', 'info', 'level', 'scroll']);
    assert.equal(res.json.background, '#FF0000');
    assert.equal(res.json.folder, folder);
    assert.equal(res.json.design, true);
    assert.deepEqual(res.json.scroll, { scrolling: false, seamless: false, share: 0 });
    assert.deepEqual(res.json.level, { checked: false, level: false, max: 0, from: 0, to: 0, share: 0, repeats: 0 });
    assert.equal(res.json.info.path, path.join(folder, 'Red.mov'));
    assert.equal(res.json.info.width, 100);
    assert.equal(res.json.info.fps, 50);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['Red.mov', 'Red.png', 'Red.ribbon.json']);
    assert.equal(fs.readFileSync(path.join(folder, 'Red.ribbon.json'), 'utf8'), '{"v":1}');
    const tile = fs.readFileSync(path.join(folder, 'Red.png'));
    assert.match(pngTexts(tile).Software, /^Lumastrider \d/);
    const [v] = probe(res.json.info.path);
    assert.equal(v.codec_name, 'png');
    assert.equal(v.pix_fmt, 'rgb24');
    assert.equal(v.nb_read_frames, '250');
    assert.equal(probe(res.json.info.path).length, 1);  // no sound

    // Frame for frame, times included, the clip of the tile sent 250 times.
    const raw = path.join(env.ns.dir, 'red.rgb');
    fs.writeFileSync(raw, Buffer.alloc(100 * 16 * 3).map((_, i) => (i % 3 === 0 ? 255 : 0)));
    const sent = path.join(env.ns.dir, 'sent.mov');
    spawnSync('ffmpeg', ['-v', 'error', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-s', '100x16', '-r', '50',
      '-stream_loop', '249', '-i', raw, '-c:v', 'png', '-pix_fmt', 'rgb24', '-f', 'mov', sent]);
    const frames = (file) => String(spawnSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'framemd5', '-']).stdout)
      .split('\n').filter((l) => l && !l.startsWith('#'));
    assert.equal(frames(sent).length, 250);
    assert.deepEqual(frames(res.json.info.path), frames(sent));
  });

  test('a right scroll moves the tile right; 12 s make 600 frames; up scrolls are not "scrolling"', async () => {
    const png = makePNG(100, 8, (x) => [x, 0, 0, 255]);
    const res = await app.api('/api/design/build', {
      name: 'Ramp', png: dataURL(png), mode: 'scrolling', direction: 'right', length: 1, moves: 1,
    });
    assert.equal(res.status, 200, res.body);
    assert.equal(path.basename(res.json.info.path), 'Ramp_scroll.mov');
    assert.deepEqual(res.json.scroll, { scrolling: true, direction: 'right', speed: 100, seamless: true, share: 1 });
    const f1 = frameRGB(res.json.info.path, 1);
    assert.equal(f1.length, 100 * 8 * 3);
    assert.deepEqual([f1[0], f1[3], f1[6]], [98, 99, 0]);

    const long = await app.api('/api/design/build', {
      name: 'Ramp', png: dataURL(png), mode: 'scrolling', direction: 'up', length: 12, moves: 3,
    });
    assert.equal(long.status, 200, long.body);
    assert.equal(probe(long.json.info.path)[0].nb_read_frames, '600');
    assert.deepEqual(long.json.scroll, { scrolling: false, seamless: false, share: 0 });
  });

  test('premultiplied corner colour, unsafe names and quoted folders', async () => {
    const png = makePNG(8, 8, () => [255, 0, 0, 128]);
    const parent = path.join(env.dirs.home, 'my designs');
    const res = await app.api('/api/design/build', { name: ' . . ', png: dataURL(png), folder: `  "${parent}"` });
    assert.equal(res.status, 200, res.body);
    assert.equal(res.json.background, '#800000');
    assert.equal(res.json.folder, path.join(parent, 'Ribbon design'));
    assert.equal(res.json.info.width, 8);
    assert.equal(res.json.info.height, 8);
    assert.ok(fs.existsSync(path.join(parent, 'Ribbon design', 'Ribbon design.png')));
  });

  test('bad requests answer their messages', async () => {
    const red = (w, h) => dataURL(makePNG(w, h, () => [255, 0, 0, 255]));
    const size = 'a design must be between 8 × 8 and 8192 × 1080 pixels';
    const cases = [
      [{ png: red(8193, 8) }, size],
      [{ png: red(8, 1081) }, size],
      [{ png: red(7, 8) }, size],
      [{ png: 'data:image/png;base64,bm90IGEgcG5n' }, "the design picture didn't come through"],
      [{ png: '%%%' }, "the design picture didn't come through"],
      [{ png: red(8, 8), direction: 'diagonal' }, 'pick a scrolling direction'],
      [{ png: red(8, 8), mode: 'scrolling', length: 10, moves: 20.5 }, 'pick a scrolling speed'],
      [{ png: red(8, 8), mode: 'scrolling', length: 10.5, moves: 1 },
        'the clip length must be a whole number of seconds, 1 to 300'],
    ];
    for (const [body, want] of cases) {
      const res = await app.api('/api/design/build', { name: 'Bad', ...body });
      assert.equal(res.status, 400);
      assert.equal(res.json.error, want, JSON.stringify(body).slice(0, 80));
    }
    assert.ok(!fs.existsSync(path.join(designs, 'Bad')));
    // A crafted header asking for 2^31 − 1 pixels a side is refused by its size.
    const huge = makePNG(8, 8, () => [0, 0, 0, 255]);
    huge.writeUInt32BE(0x7fffffff, 16);
    huge.writeUInt32BE(0x7fffffff, 20);
    assert.equal((await app.api('/api/design/build', { png: dataURL(huge) })).json.error, size);
  });

  test('the widest design builds', async () => {
    const png = makePNG(8192, 1080, (x) => [x & 255, 0, 0, 255]);
    const res = await app.api('/api/design/build', { name: 'Wide', png: dataURL(png) });
    assert.equal(res.status, 200, res.body);
    assert.equal(res.json.info.width, 8192);
    assert.equal(res.json.info.height, 1080);
  });
});

describe('design builds with a failing ffmpeg', () => {
  let env, app;
  before(async () => {
    env = await setup();
    // Writes part of the clip, then fails the way ffmpeg does.
    const fake = path.join(env.ns.dir, 'ffmpeg');
    fs.writeFileSync(fake, '#!/bin/sh\nfor a; do out="$a"; done\ncase "$out" in file:*) echo partial > "${out#file:}";; esac\n' +
      'cat >/dev/null\necho "  Conversion failed!  " >&2\nexit 1\n', { mode: 0o755 });
    app = await startApp(env.ns, env.dirs, { env: { MOSAICOR_FFMPEG: fake } });
  });
  after(() => env.cleanup());

  test('the clip is removed, the tile and the design stay, the message is ffmpeg\'s', async () => {
    const png = makePNG(16, 8, () => [0, 0, 255, 255]);
    const res = await app.api('/api/design/build', { name: 'Blue', png: dataURL(png), design: '{}' });
    assert.equal(res.status, 400);
    assert.equal(res.json.error, "couldn't make the design clip: Conversion failed!");
    const folder = path.join(env.dirs.docs, 'Lumastrider Designs', 'Blue');
    assert.deepEqual(fs.readdirSync(folder).sort(), ['Blue.png', 'Blue.ribbon.json']);
  });
});
