// Brand kits through the API of the real program: files kept as the page sent them,
// renames that leave one file, the list's fallbacks and deletes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

describe('brand kits', () => {
  let env, app, folder;
  // Posts a body as the page writes it, without re-encoding it here.
  const post = async (route, text) => {
    const res = await env.ns.request(route, {
      port: app.port, method: 'POST', body: text,
      headers: { 'X-Token': app.token, 'Content-Type': 'application/json' },
    });
    return { status: res.status, body: res.body, json: JSON.parse(res.body) };
  };

  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
    folder = path.join(env.dirs.docs, 'Lumastrider Designs', 'Brand kits');
  });
  after(() => env.cleanup());

  test('without the folder the list is empty; a missing kit deletes fine', async () => {
    assert.deepEqual((await app.api('/api/kits')).json, { folder, kits: [] });
    assert.deepEqual((await app.api('/api/kits/delete', { name: 'Nobody' })).json, { ok: true });
  });

  test('a kit is kept byte for byte and listed as its own text', async () => {
    const kit = '{ "name" : "  Acme: A/B. ",  "colors":["#FF0000"], "n": 1.50, "s":"<é>" }';
    const res = await post('/api/kits/save', `{"kit":${kit},"was":""}`);
    assert.equal(res.status, 200, res.body);
    const file = path.join(folder, 'Acme- A-B.lskit.json');
    assert.deepEqual(res.json, { file, ok: true });
    assert.equal(fs.readFileSync(file, 'utf8'), kit);
    assert.deepEqual(fs.readdirSync(folder), ['Acme- A-B.lskit.json']);
    const list = await post('/api/kits', '{}');
    assert.ok(list.body.includes(`"kits":[${kit}]`), list.body);
    fs.unlinkSync(file);
  });

  test('renames leave one file, letter case included', async () => {
    const save = (kit, was) => app.api('/api/kits/save', { kit, was });
    assert.equal((await save({ name: 'Acme', v: 1 })).status, 200);
    assert.equal((await save({ name: 'acme', v: 2 }, 'Acme')).status, 200);
    assert.deepEqual(fs.readdirSync(folder), ['acme.lskit.json']);
    // A spelling saved without "was" still replaces the other one.
    assert.equal((await save({ name: 'ACME', v: 3 })).status, 200);
    assert.deepEqual(fs.readdirSync(folder), ['ACME.lskit.json']);
    assert.equal((await save({ name: 'Zeta', v: 4 }, 'ACME')).status, 200);
    assert.deepEqual(fs.readdirSync(folder), ['Zeta.lskit.json']);
    // A delete finds the kit under another spelling.
    assert.deepEqual((await app.api('/api/kits/delete', { name: 'zeta' })).json, { ok: true });
    assert.deepEqual(fs.readdirSync(folder), []);
  });

  test('a rename by letter case keeps the kit where both spellings open one file', async () => {
    // As on FAT or exFAT: the old spelling opens whatever the new one holds.
    fs.symlinkSync('Acme.lskit.json', path.join(folder, 'acme.lskit.json'));
    const res = await app.api('/api/kits/save', { kit: { name: 'Acme', v: 5 }, was: 'acme' });
    assert.equal(res.status, 200, res.body);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['Acme.lskit.json', 'acme.lskit.json']);
    assert.equal(fs.readFileSync(path.join(folder, 'acme.lskit.json'), 'utf8'), '{"name":"Acme","v":5}');
    fs.unlinkSync(path.join(folder, 'acme.lskit.json'));
    fs.unlinkSync(path.join(folder, 'Acme.lskit.json'));
  });

  test('the list: name order, stems for nameless kits, bad files left out', async () => {
    fs.writeFileSync(path.join(folder, 'b.lskit.json'), '{"z":1,"name":"  ","a":2}');
    fs.writeFileSync(path.join(folder, 'A.LSKIT.JSON'), '{"name":"Upper"}');
    fs.writeFileSync(path.join(folder, 'c.lskit.json'), '[1]');
    fs.writeFileSync(path.join(folder, 'd.lskit.json'), '{"name":');
    fs.writeFileSync(path.join(folder, 'e.json'), '{"name":"other"}');
    fs.mkdirSync(path.join(folder, 'f.lskit.json'));
    execFileSync('mkfifo', [path.join(folder, 'g.lskit.json')]);  // never waited on
    const list = await post('/api/kits', '{}');
    assert.equal(list.body, `${JSON.stringify({ folder, kits: [{ name: 'Upper' }] }).slice(0, -2)},{"a":2,"name":"b","z":1}]}\n`);
  });

  test('errors', async () => {
    const cases = [
      ['{"kit":{"name":" . "}}', 'give the brand kit a name'],
      ['{"kit":{"title":"x"}}', "that isn't a brand kit"],
      ['{"kit":null}', "that isn't a brand kit"],
      ['{"kit":"Acme"}', "that isn't a brand kit"],
      ['{"was":"x"}', "that isn't a brand kit"],
      ['{"kit":', 'the brand kit is too big to save (logos and fonts over 48 MB)'],
    ];
    for (const [body, error] of cases) {
      const res = await post('/api/kits/save', body);
      assert.equal(res.status, 400, body);
      assert.deepEqual(res.json, { error }, body);
    }
    const big = `{"kit":{"name":"Big","logo":"${'x'.repeat(48 << 20)}"}}`;
    assert.deepEqual((await post('/api/kits/save', big)).json,
      { error: 'the brand kit is too big to save (logos and fonts over 48 MB)' });
    assert.deepEqual((await post('/api/kits/delete', '{"name":"..."}')).json, { error: 'give the brand kit a name' });
    assert.ok(!fs.readdirSync(folder).some((n) => n.startsWith('Big')));
  });
});
