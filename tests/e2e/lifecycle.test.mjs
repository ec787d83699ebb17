// Start modes, the hand-over to a running instance and the ways the process ends.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { exitWithin, processesWith, setup, slowFFmpeg, startApp, toolCalls, waitForCalls } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mode = (file) => fs.statSync(file).mode & 0o777;

// Runs body with a fresh namespace and folders, closing them afterwards.
async function withSetup(body) {
  const env = await setup();
  try {
    await body(env);
  } finally {
    await env.cleanup();
  }
}

describe('start-up and lifecycle', { concurrency: true }, () => {
  test('the instance file, and /api/quit ends the run with no child left', () => withSetup(async ({ ns, dirs }) => {
    const mark = `LS_E2E_MARK=${process.pid}-${Date.now()}`;
    const app = await startApp(ns, dirs, { env: { MOSAICOR_FFMPEG: slowFFmpeg, LS_E2E_MARK: mark.split('=')[1] } });
    const file = path.join(dirs.app, 'instance.json');
    assert.equal(mode(file), 0o600);
    assert.deepEqual(JSON.parse(fs.readFileSync(file, 'utf8')),
      { url: 'http://127.0.0.1:47613', token: app.token, pid: app.proc.pid });
    assert.match(app.token, /^[0-9a-f]{32}$/);
    // The version probe runs the never-ending ffmpeg.
    while (processesWith(mark).length < 2) await sleep(20);

    const res = await ns.request(`/api/quit?t=${app.token}`);  // GET quits like POST
    assert.deepEqual(JSON.parse(res.body), { ok: true });
    assert.deepEqual(await exitWithin(app, 3000), { code: 0, signal: null });
    await sleep(100);
    assert.deepEqual(processesWith(mark), []);
    assert.ok(!fs.existsSync(file));
  }));

  test('SIGTERM ends the run the same way', () => withSetup(async ({ ns, dirs }) => {
    const app = await startApp(ns, dirs);
    app.proc.kill('SIGTERM');
    assert.deepEqual(await exitWithin(app, 3000), { code: 0, signal: null });
    assert.ok(!fs.existsSync(path.join(dirs.app, 'instance.json')));
  }));

  test('a second start hands over without the token on a command line', () => withSetup(async ({ ns, dirs }) => {
    const first = await startApp(ns, dirs);
    const callsBefore = JSON.parse((await ns.request('/hello')).body).Calls;
    const second = await startApp(ns, dirs, { env: { MOSAICOR_NO_BROWSER: undefined }, fakeTools: true, wait: false });
    assert.deepEqual(await exitWithin(second, 5000), { code: 0, signal: null });

    // It asked the first to show its window (one call), then opened an app window.
    assert.equal(JSON.parse((await ns.request('/hello')).body).Calls, callsBefore + 1);
    const calls = await waitForCalls(dirs, 'chromium');
    assert.equal(calls.length, 1);
    const redirect = path.join(dirs.app, 'open-page.html');
    assert.ok(calls[0].includes(`--app=file://${redirect}`), calls[0].join(' '));
    assert.ok(calls[0].includes(`--user-data-dir=${path.join(dirs.app, 'window')}`));
    assert.ok(!calls[0].join(' ').includes(first.token));
    assert.equal(mode(redirect), 0o600);
    assert.ok(fs.readFileSync(redirect, 'utf8').includes(`http://127.0.0.1:47613/?t=${first.token}`));
  }));

  test('a browser start opens its own page through the redirect file', () => withSetup(async ({ ns, dirs }) => {
    const app = await startApp(ns, dirs, { env: { MOSAICOR_NO_BROWSER: undefined, LUMASTRIDER_BROWSER: '1' }, fakeTools: true });
    const redirect = path.join(dirs.app, 'open-page.html');
    assert.deepEqual(await waitForCalls(dirs, 'xdg-open'), [[`file://${redirect}`]]);
    assert.deepEqual(toolCalls(dirs, 'chromium'), []);
    assert.ok(fs.readFileSync(redirect, 'utf8').includes(`${app.address}/?t=${app.token}`));
    await app.api('/api/quit');
    await exitWithin(app, 3000);
    assert.ok(!fs.existsSync(redirect));
  }));

  test('a port held by another program, even one sharing it, makes the run take a free port', () =>
    withSetup(async ({ ns, dirs }) => {
      const holder = ns.spawn('python3', ['-c', `
import socket, sys, time
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
s.bind(("127.0.0.1", 47613)); s.listen()
print("held", flush=True); time.sleep(600)`], { stdio: ['ignore', 'pipe', 'inherit'] });
      await new Promise((r) => holder.stdout.once('data', r));
      const app = await startApp(ns, dirs);
      assert.notEqual(app.port, 47613);
      const hello = JSON.parse((await ns.request('/hello', { port: app.port })).body);
      assert.equal(hello.URL, `${app.address}/`);
    }));

  test('an update restart keeps a 32-digit restart token and records the old version', () =>
    withSetup(async ({ ns, dirs }) => {
      const token = '0123456789ABCDEF0123456789ABCDEF';
      const app = await startApp(ns, dirs, { env: { LS_RESTART_TOKEN: token, LS_UPDATED_FROM: '1.28.0' } });
      assert.equal(app.token, token);
      const feed = await app.api('/api/feed');
      assert.equal(feed.status, 200);
      assert.equal(feed.json.updated, '1.28.0');
      const log = await app.api('/api/log');
      assert.ok(log.json.lines.some((l) => l.k === 'ok' && l.s === 'Updated from 1.28.0 to 1.29.0'));
    }));

  test('--venues-json needs no ffmpeg', () => withSetup(async ({ ns, dirs }) => {
    const run = await startApp(ns, dirs, { args: ['--venues-json'], env: { PATH: '/nonexistent' }, wait: false });
    assert.equal((await exitWithin(run, 20000)).code, 0);
    assert.ok(Array.isArray(JSON.parse(run.stdout)));
    assert.ok(run.stdout.endsWith('\n'));
  }));

  test('no ffmpeg ends the run with status 1, whatever MOSAICOR_FFMPEG says', () => withSetup(async ({ ns, dirs }) => {
    for (const env of [{ PATH: '/nonexistent' }, { PATH: '/nonexistent', MOSAICOR_FFMPEG: slowFFmpeg }]) {
      const run = await startApp(ns, dirs, { env, wait: false });
      assert.equal((await exitWithin(run, 20000)).code, 1);
      assert.equal(run.stderr, 'ffmpeg not found: bundled ffmpeg not found\n');
    }
  }));

  test('/api/bye ends the run 10 s later unless another call comes', () => withSetup(async ({ ns, dirs }) => {
    const app = await startApp(ns, dirs);
    await app.api('/api/bye');
    await sleep(2000);
    await app.api('/api/info');  // the page is back
    await sleep(9000);
    assert.equal(app.proc.exitCode, null);
    await app.api('/api/bye');
    assert.deepEqual(await exitWithin(app, 12000), { code: 0, signal: null });
    assert.match(app.stderr, /page closed, exiting\n$/);
  }));
});
