// The self-update end to end: a copy of the test program in a temporary folder takes
// an update from the fake service, swaps it in and starts it; downloads that don't
// match are refused; a damaged pending update is not installed at start.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { exitWithin, setup, startApp, testBinary } from './lib/app.mjs';
import { signedOffer, startFakeService } from './lib/fake-service.mjs';
import { until } from './lib/wait.mjs';

const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');

// Serves file as a signed 99.0.0 offer; over changes the offer's fields.
const offerFile = (fake, file, over = {}) => fake.set(signedOffer(file, over).state);

// The test program copied into a folder of its own, so it can replace itself.
function copyProgram(dir) {
  const exe = path.join(dir, 'program', 'lumastrider');
  fs.mkdirSync(path.dirname(exe));
  fs.copyFileSync(testBinary, exe);
  fs.chmodSync(exe, 0o755);
  return exe;
}

async function withCopy(fn) {
  const { ns, dirs, cleanup } = await setup();
  try {
    const fake = await startFakeService(ns);
    const exe = copyProgram(ns.dir);
    await fn({ ns, dirs, fake, exe });
  } finally {
    await cleanup();
  }
}

const feed = async (app) => (await app.api('/api/feed')).json;

// A stand-in update: a script that writes its environment to file and ends.
const envScript = (file) => Buffer.from(`#!/bin/sh\nenv > '${file}.part' && mv '${file}.part' '${file}'\n`);

// Checks now and waits until the offered update is downloaded.
async function downloaded(app) {
  await app.api('/api/feed/check');
  await until('the update ready', async () => (await feed(app)).updateReady);
}

// Starts the copy with a stand-in update offered and waits until it is downloaded;
// resolves {envFile, script, app}.
async function readyCopy(ns, dirs, fake, exe) {
  const envFile = path.join(ns.dir, 'env.txt');
  const script = envScript(envFile);
  await offerFile(fake, script);
  const app = await startApp(ns, dirs, { program: exe });
  await downloaded(app);
  return { envFile, script, app };
}

// Resolves the environment of the started update, once it has run.
async function startedEnv(file) {
  await until('the new program to run', () => fs.existsSync(file));
  return fs.readFileSync(file, 'utf8').split('\n');
}

test('an update installed from the page replaces the program and starts it with the markers', { timeout: 60000 }, () =>
  withCopy(async ({ ns, dirs, fake, exe }) => {
    const { envFile, script, app } = await readyCopy(ns, dirs, fake, exe);
    assert.ok(fs.existsSync(path.join(dirs.app, 'update', 'pending.json')));

    const installed = await app.api('/api/update/install');
    assert.deepEqual(installed.json, { v: '99.0.0' });
    await exitWithin(app, 5000);
    assert.equal(sha256(fs.readFileSync(exe)), sha256(script));
    assert.equal(sha256(fs.readFileSync(exe + '.old')), sha256(fs.readFileSync(testBinary)));
    assert.equal(fs.existsSync(exe + '.new'), false);
    assert.equal(fs.existsSync(path.join(dirs.app, 'update')), false);

    const env = await startedEnv(envFile);
    assert.ok(env.includes(`LS_RESTART_TOKEN=${app.token}`), env.join('\n'));
    assert.ok(env.includes('LS_UPDATED_FROM=1.29.0'));
    assert.ok(env.includes('MOSAICOR_NO_BROWSER=1'));
  }));

test('a download that does not match the signed offer is refused', { timeout: 60000 }, () =>
  withCopy(async ({ ns, dirs, fake, exe }) => {
    const file = Buffer.from('#!/bin/sh\nexit 0\n');
    const { gz } = signedOffer(file);
    const app = await startApp(ns, dirs, { program: exe });
    for (const [why, over] of [['size one short', { z: gz.length - 1 }], ['upper-case hash', { h: sha256(gz).toUpperCase() }]]) {
      await offerFile(fake, file, over);
      await app.api('/api/feed/check');
      const f = await until(`the refusal (${why})`, async () => {
        const s = await feed(app);
        return s.updateError && s;
      });
      assert.equal(f.updateError, "The downloaded update didn't match what the server signed, so it wasn't used", why);
      assert.equal(f.updateReady, false, why);
      assert.deepEqual(fs.readdirSync(path.join(dirs.app, 'update')), [], why);
      const refused = await app.api('/api/update/install');
      assert.deepEqual(refused.json, { error: "there's no update ready to install" });
    }
    // A refused download says why and leaves nothing behind.
    await fake.set({ ...signedOffer(file).state, fail: { '/api/update/file': { status: 503, body: '' } } });
    await app.api('/api/feed/check');
    await until('the refused download', async () => /503/.test((await feed(app)).updateError ?? ''));
    assert.equal((await feed(app)).updateError, "Couldn't download the update: 503 Service Unavailable");
    assert.deepEqual(fs.readdirSync(path.join(dirs.app, 'update')), []);
    assert.equal(sha256(fs.readFileSync(exe)), sha256(fs.readFileSync(testBinary)));
  }));

test('a damaged pending update is not installed at start', { timeout: 60000 }, () =>
  withCopy(async ({ ns, dirs, exe }) => {
    const update = path.join(dirs.app, 'update');
    const outside = path.join(ns.dir, 'elsewhere');
    const inside = path.join(update, 'Lumastrider-99.0.0');
    const body = '#!/bin/sh\nexit 0\n';
    const cases = [
      ['a file outside the update folder', outside, sha256(body), /names a file outside/],
      ['a file whose hash differs', inside, sha256(body + 'x'), /damaged/],
    ];
    for (const [why, bin, binHash, logged] of cases) {
      fs.mkdirSync(update, { recursive: true });
      fs.writeFileSync(bin, body, { mode: 0o755 });
      const pending = { v: '99.0.0', n: '', d: 0, p: 'linux-amd64', z: 1, h: 'a'.repeat(64), bin, binHash };
      fs.writeFileSync(path.join(update, 'pending.json'), JSON.stringify(pending));
      const app = await startApp(ns, dirs, { program: exe });
      const lines = (await app.api('/api/log')).json.lines;
      assert.ok(lines.some((l) => l.k === 'warn' && /^The downloaded update wasn't installed: /.test(l.s) && logged.test(l.s)),
        `${why}: ${JSON.stringify(lines)}`);
      assert.equal((await feed(app)).update, undefined, why);
      assert.equal(sha256(fs.readFileSync(exe)), sha256(fs.readFileSync(testBinary)), why);
      assert.equal(fs.existsSync(update), false, why);
      await app.api('/api/quit');
      await exitWithin(app, 10000);
    }
  }));

test('a downloaded update installs at the next start', { timeout: 60000 }, () =>
  withCopy(async ({ ns, dirs, fake, exe }) => {
    const { envFile, script, app: first } = await readyCopy(ns, dirs, fake, exe);
    await first.api('/api/quit');
    await exitWithin(first, 10000);

    const second = await startApp(ns, dirs, { program: exe, wait: false });
    assert.equal((await exitWithin(second, 10000)).code, 0);
    assert.equal(sha256(fs.readFileSync(exe)), sha256(script));
    const env = await startedEnv(envFile);
    assert.ok(env.includes('LS_UPDATED_FROM=1.29.0'), env.join('\n'));
    assert.equal(env.some((l) => l.startsWith('LS_RESTART_TOKEN=')), false);
  }));

test('an install while videos are being made is refused and changes nothing', { timeout: 60000 }, () =>
  withCopy(async ({ ns, dirs, fake, exe }) => {
    await offerFile(fake, Buffer.from('#!/bin/sh\nexit 0\n'));
    const app = await startApp(ns, dirs, { program: exe });
    await downloaded(app);
    const src = path.join(ns.dir, 'clip.mov');
    spawnSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'testsrc2=s=64x32:r=10:d=1', '-c:v', 'mpeg4', src]);
    const out = path.join(ns.dir, 'out');
    fs.mkdirSync(out);
    // Ten minutes of a large board: the job runs until it is cancelled.
    const started = await app.api('/api/start', {
      path: src, outDir: out, sizes: [{ w: 1920, h: 1080 }], options: { format: 'mov', fps: 30, duration: 600 },
    });
    assert.deepEqual(started.json, { ok: true });
    await until('the job running', async () => (await app.api('/api/status')).json.running);

    const refused = await app.api('/api/update/install');
    assert.deepEqual(refused.json, { error: 'wait until the videos are finished, then restart' });
    assert.equal(sha256(fs.readFileSync(exe)), sha256(fs.readFileSync(testBinary)));
    assert.ok(fs.existsSync(path.join(dirs.app, 'update', 'pending.json')));
    assert.equal(fs.existsSync(exe + '.old'), false);
    assert.equal((await feed(app)).updateReady, true);
    await app.api('/api/cancel');
  }));
