// The feed task against the fake online service: update offers, venue lists, the early
// check, suggestions, the service failing; and the release build, which has no service.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { root, setup, startApp, testBinary } from './lib/app.mjs';
import { publicKey, signedOffer, signToken, startFakeService, tamper } from './lib/fake-service.mjs';
import { until } from './lib/wait.mjs';

const PLATFORM = 'linux-amd64';
const offer = (file, over = {}) => signedOffer(file, { n: 'Faster.', ...over });

// A program on the test settings with the fake service running beside it.
async function withService(fn) {
  const { ns, dirs, cleanup } = await setup();
  try {
    const fake = await startFakeService(ns);
    const app = await startApp(ns, dirs, { program: testBinary });
    await fn({ ns, dirs, fake, app });
  } finally {
    await cleanup();
  }
}

test('the fake service signs with the key the test settings trust', () => {
  const cmake = fs.readFileSync(path.join(root, 'app/CMakeLists.txt'), 'utf8');
  assert.equal(cmake.match(/LS_TEST_PUBLIC_KEY "([^"]+)"/)[1], publicKey());
});

test('a signed newer offer for this platform downloads and becomes ready', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    const file = crypto.randomBytes(256 << 10);  // doesn't shrink, so it comes in pieces
    await fake.set({ ...offer(file).state, fail: { '/api/update/file': { trickleMs: 3000 } } });
    const checked = await app.api('/api/feed/check');
    assert.equal(checked.status, 200, checked.body);
    assert.equal(checked.json.update.v, '99.0.0');
    assert.equal(checked.json.ownWindow, undefined);
    // Half the file has come: the progress shows it.
    const half = await until('the download half done', async () => {
      const f = (await app.api('/api/feed')).json;
      return f.updatePct > 0 && f;
    });
    assert.ok(half.updatePct < 1 && !half.updateReady, JSON.stringify(half));
    const ready = await until('the update ready', async () => {
      const f = (await app.api('/api/feed')).json;
      return f.updateReady && f;
    });
    assert.equal(ready.updatePct, 1);
    assert.equal(ready.update.bin, undefined);
    assert.equal(ready.update.binHash, undefined);
    assert.equal(ready.updateError, undefined);
    const [asked] = await fake.requests('/api/update/file');
    assert.deepEqual(asked.body, { platform: PLATFORM, v: '99.0.0' });
    const [feed] = await fake.requests('/api/feed');
    assert.deepEqual(Object.keys(feed.body), ['app', 'platform', 'venues']);
    assert.deepEqual(feed.body, { app: '1.29.0', platform: PLATFORM, venues: '0' });
  }));

test('offers that do not apply are ignored; a tampered one is an update error', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    const file = Buffer.from('x');
    for (const [why, over] of [['same version', { v: '1.29.0' }], ['other platform', { p: 'windows-amd64' }],
      ['63-character hash', { h: 'a'.repeat(63) }], ['zero size', { z: 0 }]]) {
      await fake.set({ feed: { update: offer(file, over).token } });
      const f = (await app.api('/api/feed/check')).json;
      assert.equal(f.update, undefined, why);
      assert.equal(f.updateError, undefined, why);
    }
    await fake.set({ feed: { update: tamper(offer(file).token) } });
    const f = (await app.api('/api/feed/check')).json;
    assert.equal(f.updateError, 'The update offer was not genuine');
    assert.equal(f.update, undefined);
    assert.equal((await fake.requests('/api/update/file')).length, 0);
  }));

test('an early check is asked for only when the last is 10 minutes old', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    // Before any check the task is asked, and checks at once after its first round.
    assert.deepEqual((await app.api('/api/feed/soon')).json, { asked: true });
    await until('two checks by the task', async () => (await fake.requests('/api/feed')).length >= 2);
    for (let i = 0; i < 2; i++) assert.deepEqual((await app.api('/api/feed/soon')).json, { asked: false });
  }));

test('a signed venue list is merged into the saved screens', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    const mine = { league: 'My screens', venue: 'Home', screen: 'Fence', w: 640, h: 40, on: true };
    assert.equal((await app.api('/api/screens/save', { screens: [mine] })).status, 200);
    const before = (await app.api('/api/feed')).json.screensRev;
    const board = { league: 'Test League', venue: 'Zed Park', screen: 'Ribbon', w: 2048, h: 64 };
    await fake.set({ feed: { Venues: signToken('LSV1', { r: 7, d: 1767225600, s: [board] }) } });
    const f = (await app.api('/api/feed/check')).json;
    assert.equal(f.venuesRev, 7);
    assert.equal(f.screensRev, before + 1);
    const saved = (await app.api('/api/screens')).json.screens;
    assert.ok(saved.some((s) => s.venue === 'Home' && s.on), JSON.stringify(saved));
    assert.ok(saved.some((s) => s.venue === 'Zed Park' && s.w === 2048), JSON.stringify(saved));
    // The next check names the revision it has.
    await app.api('/api/feed/check');
    assert.equal((await fake.requests('/api/feed')).at(-1).body.venues, '7');
  }));

test('a suggestion goes out unticked and without its slot', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    const screen = { venue: 'Home', screen: 'Fence', w: 640, h: 40, on: true, slot: 2 };
    const r = await app.api('/api/suggest', { screen, note: 'please' });
    assert.deepEqual(r.json, { ok: true });
    const [sent] = await fake.requests('/api/suggest');
    assert.equal(sent.body.screen.on, false);
    assert.equal('slot' in sent.body.screen, false);
    assert.equal(sent.body.note, 'please');
    assert.equal(sent.body.app, '1.29.0');
    assert.ok(sent.body.computer);
  }));

test('the service failing: its errors, a closed base, an answer over the cap', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    const cases = [
      [{ '/api/feed': { status: 502, body: 'gateway down' } }, /502 Bad Gateway$/],
      [{ '/api/feed': { notJson: true } }, /./],
      [{ '/api/feed': { overCap: 4 << 20 } }, /./],
    ];
    for (const [fail, want] of cases) {
      await fake.set({ fail });
      const r = await app.api('/api/feed/check');
      assert.equal(r.status, 400, JSON.stringify(fail));
      assert.match(r.json.error, want);
      assert.equal((await app.api('/api/feed')).json.checkError, r.json.error);
    }
    // The answer's bytes stay out of the log: it may carry tokens.
    assert.doesNotMatch(JSON.stringify((await app.api('/api/log')).json.lines), /xxxxxxxx|this is not/);
    await fake.set({ fail: {} });
    await fake.close(47650);
    const ok = await app.api('/api/feed/check');
    assert.equal(ok.status, 200, ok.body);
    assert.equal(ok.json.checkError, undefined);
    assert.equal((await fake.requests('/api/feed')).at(-1).port, 47651);
  }));

test('the release build has no service: a plain state, said once', { timeout: 60000 }, async () => {
  const { ns, dirs, cleanup } = await setup();
  try {
    const app = await startApp(ns, dirs);
    const off = 'Online services are off in this build';
    assert.equal((await app.api('/api/feed')).json.servicesOff, off);
    for (const route of ['/api/feed/check', '/api/suggest']) {
      const body = route === '/api/suggest' ? { screen: { w: 64, h: 16 }, note: '' } : {};
      assert.deepEqual((await app.api(route, body)).json, { error: off }, route);
    }
    const f = (await app.api('/api/feed')).json;
    assert.equal(f.checked, undefined);
    assert.equal(f.checkError, undefined);
    const log = JSON.stringify((await app.api('/api/log')).json.lines);
    assert.equal(log.split(`${off}: it has no server address`).length, 2, log);
  } finally {
    await cleanup();
  }
});
