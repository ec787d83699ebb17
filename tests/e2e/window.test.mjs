// The own window on a virtual display: it opens on the page, runs the self-test script,
// answers "/api/show" and closes on "/api/quit".
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { exitWithin, setup, startApp, toolCalls } from './lib/app.mjs';
import { loadedLimit, sleep } from './lib/wait.mjs';
import { xvfb } from './lib/xvfb.mjs';

// Runs in the page once it has loaded: asks the program to open a link, so the test
// sees that the script ran in the own window ("w=1") with the page's token.
const selftest = `
  const q = new URLSearchParams(location.search);
  fetch('/api/open-link', {
    method: 'POST',
    headers: { 'X-Token': q.get('t'), 'Content-Type': 'application/json' },
    body: JSON.stringify({ url: 'https://selftest.example/w' + q.get('w') }),
  });`;

describe('own window', () => {
  let env, app;
  before(async () => {
    env = await setup();
    const display = await xvfb(env.ns, '1366x768');
    app = await startApp(env.ns, env.dirs, {
      fakeTools: true,
      env: {
        MOSAICOR_NO_BROWSER: undefined, DISPLAY: display, NO_AT_BRIDGE: '1', MESA_SHADER_CACHE_DISABLE: 'true',
        LUMASTRIDER_SELFTEST: selftest,
      },
    });
  });
  after(() => env.cleanup());

  test('opens on the page and runs the self-test script once', async () => {
    for (const deadline = Date.now() + 90000; ; await sleep(50)) {
      if (toolCalls(env.dirs, 'xdg-open').length > 0) break;
      assert.ok(Date.now() < deadline, `the self-test did not reach the program:\n${app.stderr}`);
    }
    await sleep(300);
    assert.deepEqual(toolCalls(env.dirs, 'xdg-open'), [['https://selftest.example/w1']]);
    assert.deepEqual(toolCalls(env.dirs, 'chromium'), []);
    const log = (await app.api('/api/log', { since: 0 })).json.lines.map((l) => `${l.k} ${l.s}`);
    assert.ok(log.includes("info Opened in Lumastrider's own window (WebKitGTK)"), log.join('\n'));
  });

  test('"/api/show" finds the own window and "/api/quit" closes it', async () => {
    assert.deepEqual((await app.api('/api/show')).json, { own: true });
    assert.deepEqual((await app.api('/api/quit')).json, { ok: true });
    const end = await exitWithin(app, loadedLimit);
    assert.deepEqual(end, { code: 0, signal: null });
  });
});
