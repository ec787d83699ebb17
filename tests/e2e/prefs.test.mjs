// Page settings, reveal and the carry-over of an old browser window's settings, against
// the real program in a network namespace of its own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { chromium } from 'playwright-core';

import { findChromium } from './browser.mjs';
import { PORT, setup, startApp, waitForCalls } from './lib/app.mjs';

const placeholder = '<script type="application/json" id="lsPrefs">{}</script>';

function findTool(name) {
  for (const dir of [...(process.env.PATH ?? '').split(':'), '/usr/sbin', '/usr/bin', '/sbin', '/bin']) {
    const p = path.join(dir, name);
    if (dir && fs.existsSync(p)) return p;
  }
  throw new Error(`${name} not found`);
}

async function withEnv(body) {
  const env = await setup();
  try {
    await body(env);
  } finally {
    await env.cleanup();
  }
}

const page = async (ns, app) => (await ns.request(`/?t=${app.token}`, { port: app.port })).body;

describe('page settings and reveal', { concurrency: true, timeout: 90000 }, () => {
  test('posted settings are kept, filtered and served in the page', () => withEnv(async ({ ns, dirs }) => {
    const app = await startApp(ns, dirs);
    assert.ok((await page(ns, app)).includes(placeholder));
    const file = path.join(dirs.app, 'page-settings.json');

    const ok = await app.api('/api/prefs', { 'mosaicor.note': '"</script><b>"', 'ls.from': 'browser', other: 'x' });
    assert.deepEqual(ok.json, { ok: true });
    const stored = '{"ls.from":"browser","mosaicor.note":"\\"\\u003c/script\\u003e\\u003cb\\u003e\\""}';
    assert.equal(fs.readFileSync(file, 'utf8'), stored);
    const served = await page(ns, app);
    assert.ok(served.includes(`<script type="application/json" id="lsPrefs">${stored}</script>`));
    assert.ok(!served.includes(placeholder));

    const bad = await app.api('/api/prefs', { 'mosaicor.note': 5 });
    assert.equal(bad.status, 400);
    assert.ok(bad.json.error);
    assert.equal(fs.readFileSync(file, 'utf8'), stored);
  }));

  test('reveal asks the file manager to show the file', () => withEnv(async ({ ns, dirs }) => {
    const app = await startApp(ns, dirs, { fakeTools: true });
    assert.deepEqual((await app.api('/api/reveal', { path: '/media/Out 1/clip é.mov' })).json, { ok: true });
    const [call] = await waitForCalls(dirs, 'gdbus');
    assert.deepEqual(call.slice(-3), ['org.freedesktop.FileManager1.ShowItems', "['file:///media/Out%201/clip%20%C3%A9.mov']", '']);
    assert.deepEqual(await waitForCalls(dirs, 'xdg-open', 0), []);
    assert.equal((await app.api('/api/reveal', {})).json.error, 'no file to show');
  }));

  test('without a file manager on the bus, reveal opens the folder', () => withEnv(async ({ ns, dirs }) => {
    const app = await startApp(ns, dirs, { fakeTools: true, env: { FAKE_GDBUS_EXIT: '1' } });
    const folder = path.join(dirs.docs, 'Out 1');
    fs.mkdirSync(folder);
    assert.deepEqual((await app.api('/api/reveal', { Path: path.join(folder, 'clip.mov') })).json, { ok: true });
    assert.deepEqual(await waitForCalls(dirs, 'xdg-open'), [[folder]]);
  }));

  test('the old browser window\'s settings are brought over at the first start', () => withEnv(async ({ ns, dirs }) => {
    // The old page's origin: a page served on 127.0.0.1:47613 inside the namespace, where
    // Chromium with the old profile folder stores settings as the page did.
    const server = ns.spawn(process.execPath, ['-e', `require('http').createServer((q, s) => {
      s.setHeader('Content-Type', 'text/html'); s.end('<!doctype html><title>old</title>');
    }).listen(${PORT}, '127.0.0.1', () => console.log('up'))`], { stdio: ['ignore', 'pipe', 'inherit'] });
    await new Promise((resolve) => server.stdout.once('data', resolve));
    const wrapper = path.join(ns.dir, 'chromium-in-ns');
    fs.writeFileSync(wrapper,
      `#!/bin/sh\nexec ${findTool('nsenter')} --net=/proc/${server.pid}/ns/net -- ${findChromium()} "$@"\n`, { mode: 0o755 });
    const context = await chromium.launchPersistentContext(path.join(dirs.app, 'window'), {
      executablePath: wrapper, headless: true, args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
    });
    const old = await context.newPage();
    await old.goto(`http://127.0.0.1:${PORT}/`);
    await old.evaluate(() => {
      localStorage.setItem('mosaicor.mode', JSON.stringify('design'));  // stored as Latin-1
      localStorage.setItem('mosaicor.name', JSON.stringify('Zoë 決勝'));  // stored as UTF-16
      localStorage.setItem('other', '1');
    });
    await context.close();
    server.kill();
    await new Promise((resolve) => server.once('exit', resolve));

    const tmp = path.join(ns.dir, 'tmp');
    fs.mkdirSync(tmp);
    const app = await startApp(ns, dirs, { env: { TMPDIR: tmp } });
    const stored = '{"ls.from":"browser","mosaicor.mode":"\\"design\\"","mosaicor.name":"\\"Zoë 決勝\\""}';
    assert.equal(fs.readFileSync(path.join(dirs.app, 'page-settings.json'), 'utf8'), stored);
    assert.ok((await page(ns, app)).includes(`id="lsPrefs">${stored}</script>`));
    const log = (await app.api('/api/log', { since: 0 })).json.lines.map((l) => l.s);
    assert.ok(log.includes('Brought the settings over from the old browser window'), log.join('\n'));
    assert.deepEqual(fs.readdirSync(tmp), []);  // the copy of the store is gone
  }));
});
