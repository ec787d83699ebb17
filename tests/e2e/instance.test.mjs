// A stale instance file: whatever now answers "/hello" on the port with the recorded
// pid gets no token, and the page is not opened with the dead run's token.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { exitWithin, setup, startApp, waitForCalls } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A stranger on port 47613 that answers "/hello" as the program would, claiming pid,
// and notes every request it gets.
const stranger = `
const fs = require('fs');
require('http').createServer((req, res) => {
  fs.appendFileSync(process.argv[1], req.url + '\\n');
  res.setHeader('Content-Type', 'application/json');
  res.end(JSON.stringify({ App: 'Lumastrider', Calls: 0, PID: Number(process.argv[2]), URL: 'http://127.0.0.1:47613/' }));
}).listen(47613, '127.0.0.1', () => console.log('up'));`;

describe('stale instance file', { concurrency: true }, () => {
  const deadPid = spawnSync('true').pid;
  for (const [what, pid] of [['a dead pid', deadPid], ['a live pid that holds no listener', process.pid]]) {
    test(`recording ${what}`, async () => {
      const env = await setup();
      try {
        const token = 'ab'.repeat(16);
        fs.mkdirSync(env.dirs.app, { recursive: true });
        const file = path.join(env.dirs.app, 'instance.json');
        fs.writeFileSync(file, JSON.stringify({ url: 'http://127.0.0.1:47613', token, pid }), { mode: 0o600 });
        const seen = path.join(env.ns.dir, 'seen.log');
        fs.writeFileSync(seen, '');
        const server = env.ns.spawn(process.execPath, ['-e', stranger, seen, String(pid)], { stdio: ['ignore', 'pipe', 'inherit'] });
        await new Promise((resolve) => server.stdout.once('data', resolve));

        const run = await startApp(env.ns, env.dirs, { env: { MOSAICOR_NO_BROWSER: undefined }, fakeTools: true, wait: false });
        assert.deepEqual(await exitWithin(run, 5000), { code: 0, signal: null });
        const calls = await waitForCalls(env.dirs, 'chromium');
        await sleep(100);
        assert.equal(calls.length, 1);
        assert.deepEqual(fs.readFileSync(seen, 'utf8').split('\n').filter(Boolean), ['/hello']);
        const redirect = fs.readFileSync(path.join(env.dirs.app, 'open-page.html'), 'utf8');
        assert.ok(!redirect.includes(token), 'the page opens without the dead run\'s token');
        assert.equal(fs.existsSync(file), pid !== deadPid, 'a dead run\'s file is removed');
      } finally {
        await env.cleanup();
      }
    });
  }
});
