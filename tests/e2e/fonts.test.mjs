// The font catalogue through the real program, with a temporary home folder: a
// collection built here from DejaVu Sans Mono, faces fetched and read back by fc-scan,
// plain files served as stored, and the user's copies of system fonts.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const dejavu = '/usr/share/fonts/truetype/dejavu';

// Renames a family by swapping bytes of the same length, in Mac Roman and UTF-16 names alike.
function renamed(bytes, from, to) {
  const out = Buffer.from(bytes);
  for (const [a, b] of [[Buffer.from(from, 'latin1'), Buffer.from(to, 'latin1')],
    [Buffer.from(from, 'utf16le').swap16(), Buffer.from(to, 'utf16le').swap16()]]) {
    for (let i = out.indexOf(a); i >= 0; i = out.indexOf(a, i + 1)) b.copy(out, i);
  }
  return out;
}

// A collection of whole single fonts, each face's tables copied after its directory.
function collection(fonts) {
  const header = 12 + 4 * fonts.length;
  const parts = [];
  let at = header;
  const offsets = [];
  for (const f of fonts) {
    const n = f.readUInt16BE(4);
    const dir = Buffer.from(f.subarray(0, 12 + 16 * n));
    let tableAt = at + dir.length;
    const tables = [];
    for (let i = 0; i < n; i++) {
      const e = 12 + 16 * i;
      const off = f.readUInt32BE(e + 8), len = f.readUInt32BE(e + 12);
      dir.writeUInt32BE(tableAt, e + 8);
      const padded = Buffer.alloc((len + 3) & ~3);
      f.copy(padded, 0, off, off + len);
      tables.push(padded);
      tableAt += padded.length;
    }
    offsets.push(at);
    parts.push(dir, ...tables);
    at = tableAt;
  }
  const head = Buffer.alloc(header);
  head.write('ttcf', 0, 'latin1');
  head.writeUInt32BE(0x10000, 4);
  head.writeUInt32BE(fonts.length, 8);
  offsets.forEach((o, i) => head.writeUInt32BE(o, 12 + 4 * i));
  return Buffer.concat([head, ...parts]);
}

describe('font catalogue', () => {
  let env, app, userFonts;
  const faces = (families) => families.flatMap((f) => f.faces.map((face) => ({ ...face, family: f.name })));
  const fetchFace = (id, token = app.token) =>
    env.ns.request(`/api/fonts/file?id=${encodeURIComponent(id)}${token ? `&t=${token}` : ''}`, { port: app.port });

  before(async () => {
    env = await setup();
    userFonts = path.join(env.dirs.home, '.fonts');
    fs.mkdirSync(userFonts);
    const mono = ['DejaVuSansMono.ttf', 'DejaVuSansMono-Bold.ttf', 'DejaVuSansMono-Oblique.ttf']
      .map((f) => renamed(fs.readFileSync(path.join(dejavu, f)), 'DejaVu', 'TestVu'));
    fs.writeFileSync(path.join(userFonts, 'TestVu.ttc'), collection(mono));
    fs.copyFileSync(path.join(dejavu, 'DejaVuSans.ttf'), path.join(userFonts, 'DejaVuSans.ttf'));
    app = await startApp(env.ns, env.dirs);
  });
  after(() => env.cleanup());

  test('a collection lists its three faces, each a font of its own of exactly its size', async () => {
    const res = await app.api('/api/fonts', { again: false });
    assert.equal(res.status, 200, res.body);
    const family = res.json.families.find((f) => f.name === 'TestVu Sans Mono');
    assert.ok(family, res.body);
    assert.equal(family.user, true);
    assert.deepEqual(family.faces.map((f) => [f.weight, f.italic, f.user]),
      [[400, false, true], [700, false, true], [400, true, true]]);
    for (const face of family.faces) {
      const got = await fetchFace(face.id);
      assert.equal(got.status, 200, got.body);
      assert.equal(got.headers['content-type'], 'font/sfnt');
      assert.equal(got.headers['cache-control'], 'private, max-age=3600');
      assert.equal(got.bytes.length, face.size);
      const file = path.join(env.ns.dir, `face-${face.id}.ttf`);
      fs.writeFileSync(file, got.bytes);
      const scanned = execFileSync('fc-scan', ['--format', '%{family}|%{style}\n', file], { encoding: 'utf8' });
      assert.equal(scanned.trim(), `TestVu Sans Mono|${face.style}`);
    }
  });

  test('a system font is served as stored, and a copy in the user folder is listed once', async () => {
    const all = faces((await app.api('/api/fonts')).json.families);
    const book = all.filter((f) => f.family === 'DejaVu Sans' && f.style === 'Book');
    assert.equal(book.length, 1);
    assert.equal(book[0].user, undefined);
    assert.equal(all.find((f) => f.family === 'DejaVu Sans').user, undefined);
    const got = await fetchFace(book[0].id);
    assert.equal(got.status, 200);
    assert.ok(got.bytes.equals(fs.readFileSync(path.join(dejavu, 'DejaVuSans.ttf'))));
  });

  test('unknown ids and missing tokens are refused; a rescan finds new fonts', async () => {
    const count = faces((await app.api('/api/fonts')).json.families).length;
    for (const id of ['-1', 'x', String(count), '']) {
      const got = await fetchFace(id);
      assert.deepEqual([got.status, got.body.trim()], [404, 'no such font'], id);
    }
    assert.equal((await fetchFace('0', '')).status, 403);

    fs.copyFileSync(path.join(userFonts, 'TestVu.ttc'), path.join(userFonts, 'Other.ttc'));
    fs.writeFileSync(path.join(userFonts, 'Other.ttc'),
      renamed(fs.readFileSync(path.join(userFonts, 'Other.ttc')), 'TestVu', 'NewaVu'));
    assert.equal(faces((await app.api('/api/fonts', { again: false })).json.families).length, count);
    const again = faces((await app.api('/api/fonts', { again: true })).json.families);
    assert.equal(again.length, count + 3);
    assert.equal((await fetchFace(String(count + 2))).status, 200);
  });
});
