// The screens routes of the real program: defaults on a fresh configuration, saving
// and reading back, and the saved file's exact form.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

describe('screens API', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
  });
  after(() => env.cleanup());

  test('a fresh configuration answers the built-in table', async () => {
    const res = await app.api('/api/screens');
    assert.equal(res.status, 200);
    assert.deepEqual(Object.keys(res.json), ['screens', 'defaults', 'saved', 'fullLengths']);
    assert.equal(res.json.saved, false);
    assert.equal(res.json.defaults.length, 200);
    assert.deepEqual(res.json.screens, res.json.defaults);
    assert.deepEqual(res.json.fullLengths['Optus Stadium'].map((f) => [f.name, f.rows, f.striped]), [
      ['Field 360', 3, { w: 14868, h: 324 }],
      ['Parapet 360', 2, { w: 15144, h: 96 }],
      ['Parapet 360 (scrolling)', 2, { w: 15144, h: 96 }],
    ]);
  });

  test('a saved list is stored as sent and read back', async () => {
    const screens = [
      { league: 'AFL', venue: 'MCG', screen: 'Field', w: 2370, h: 96, fps: 29.97, on: true, gaps: [{ from: 5, to: 1 }] },
      { venue: '', screen: '', w: 0, h: 0, on: false, slot: 2 },
    ];
    const saved = await app.api('/api/screens/save', { screens });
    assert.equal(saved.status, 200);
    assert.deepEqual(saved.json, { ok: true });
    const file = fs.readFileSync(path.join(env.dirs.app, 'screens.json'), 'utf8');
    assert.equal(file, JSON.stringify({ screens }, null, 2));
    const res = await app.api('/api/screens');
    assert.equal(res.json.saved, true);
    assert.deepEqual(res.json.screens, screens);
    assert.equal(res.json.defaults.length, 200);

    const bad = await app.api('/api/screens/save', { screens: [{ w: 'wide' }] });
    assert.equal(bad.status, 400);
    assert.equal(typeof bad.json.error, 'string');
    assert.equal(fs.readFileSync(path.join(env.dirs.app, 'screens.json'), 'utf8'), file);

    assert.equal((await app.api('/api/screens/save', {})).status, 200);
    assert.equal(fs.readFileSync(path.join(env.dirs.app, 'screens.json'), 'utf8'), '{\n  "screens": []\n}');
    const empty = await app.api('/api/screens');
    assert.equal(empty.json.saved, true);
    assert.deepEqual(empty.json.screens, []);
  });
});
