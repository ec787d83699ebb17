// Every file of tests/fixtures/malformed sent to every route that reads a body, and
// stored as the saved screens and page settings: the program answers each and lives.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { root, setup, startApp } from './lib/app.mjs';

const folder = path.join(root, 'tests/fixtures/malformed');
const fixtures = fs.readdirSync(folder).sort().map((name) => ({ name, bytes: fs.readFileSync(path.join(folder, name)) }));
const deep = (name) => name.startsWith('deep-');

const bodyRoutes = [
  '/api/probe', '/api/start', '/api/screens/save', '/api/batch/pick', '/api/batch/check', '/api/batch/start',
  '/api/batch/fulllength', '/api/pattern/start', '/api/pattern/preview', '/api/reveal', '/api/open-link',
  '/api/prefs', '/api/preview', '/api/preview/save', '/api/log', '/api/suggest',
];

describe('malformed JSON', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs, { fakeTools: true });
  });
  after(() => env.cleanup());

  test('every body route answers every malformed body', async () => {
    for (const { name, bytes } of fixtures) {
      for (const route of bodyRoutes) {
        const what = `${route} with ${name}`;
        const res = await app.api(route, undefined, { body: bytes });
        assert.ok(res.json !== undefined, `${what}: ${res.status} ${res.body.slice(0, 200)}`);
        if (route === '/api/log') {
          // Never fails: a bad body reads as since 0.
          assert.equal(res.status, 200, what);
          assert.ok(Array.isArray(res.json.lines) && res.json.lines[0].n === 1, what);
        } else if (deep(name)) {
          assert.ok(res.body.length < 1000, `${what}: an answer of ${res.body.length} bytes`);
          assert.equal(res.status, 400, what);
          assert.match(res.json.error, /512/, what);
        } else {
          assert.ok([200, 400].includes(res.status), `${what}: ${res.status}`);
          assert.ok(res.body.length < 1000, `${what}: an answer of ${res.body.length} bytes`);
        }
      }
      assert.equal((await app.api('/api/status')).status, 200, `after ${name}`);
    }
    // The log keeps short lines: no bad value is written out whole.
    const log = (await app.api('/api/log', { since: 0 })).json.lines;
    assert.ok(log.every((l) => l.s.length < 1000), 'a log line of a bad body is short');
  });
});

describe('malformed stored files', () => {
  for (const { name, bytes } of fixtures) {
    test(`${name} as screens.json and page-settings.json`, async () => {
      const env = await setup();
      try {
        fs.mkdirSync(env.dirs.app, { recursive: true });
        fs.writeFileSync(path.join(env.dirs.app, 'screens.json'), bytes);
        fs.writeFileSync(path.join(env.dirs.app, 'page-settings.json'), bytes);
        const app = await startApp(env.ns, env.dirs);
        const page = await env.ns.request('/');
        assert.equal(page.status, 200);
        assert.match(page.body, /<html/i);
        const screens = await app.api('/api/screens');
        assert.equal(screens.status, 200);
        assert.equal(screens.json.saved, false);
        assert.ok(screens.json.screens.length > 0, 'the defaults');
      } finally {
        await env.cleanup();
      }
    });
  }
});
