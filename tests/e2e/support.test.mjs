// Support requests against the fake online service: the report previewed, sent and
// saved; the service's failures with their texts; and the release build, which can
// still save.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { setup, startApp, testBinary, waitForCalls } from './lib/app.mjs';
import { startFakeService } from './lib/fake-service.mjs';

async function withApp(fn, { service = true } = {}) {
  const { ns, dirs, cleanup } = await setup();
  try {
    const fake = service ? await startFakeService(ns) : null;
    const app = await startApp(ns, dirs, { program: service ? testBinary : undefined, fakeTools: true });
    await fn({ dirs, fake, app });
  } finally {
    await cleanup();
  }
}

const page = { section: 'Converter', message: '', video: null, design: null, window: '800 × 600', browser: 'x' };

test('send: the request, the reply, and the texts of a service that fails', { timeout: 60000 }, () =>
  withApp(async ({ fake, app }) => {
    const bad = await app.api('/api/support/send', { note: 'x', email: 'a@b', page });
    assert.equal(bad.json.error, "That email address doesn't look right. Check it, or leave it blank");

    await fake.set({ replies: { '/api/support': { ok: true, ref: 'Q-12', email: 'me@x.org', error: '' } } });
    const sent = await app.api('/api/support/send', { note: '  The preview froze  ', email: ' me@x.org ', page });
    assert.equal(sent.status, 200, sent.body);
    assert.equal(sent.body, '{"ok":true,"ref":"Q-12","email":"me@x.org","error":""}\n');
    const [req] = await fake.requests('/api/support');
    assert.deepEqual(Object.keys(req.body), ['app', 'computer', 'email', 'note', 'os', 'report']);
    assert.equal(req.body.os, 'linux/amd64');
    assert.equal(req.body.note, 'The preview froze');
    assert.match(req.body.report, /\nReply to:        me@x\.org\n/);
    assert.match(req.body.report, /\n {2}"window": "800 × 600",\n/);
    assert.match(req.body.report, /\n== Log: this time Lumastrider opened ==\n.*Lumastrider 1\.29\.0 on linux\/amd64/s);
    assert.ok(!req.body.report.includes(app.token), 'the page token never reaches the report');

    const failing = [
      [{ status: 404, body: '{"error":"Not found"}' },
        "The support server isn't ready for logs yet. Click Save as a file and email it to us instead."],
      [{ status: 500, body: '<html>oops</html>' },
        'The support server sent an unexpected reply (500 Internal Server Error). Click Save as a file and email it to us instead.'],
    ];
    for (const [fail, text] of failing) {
      await fake.set({ fail: { '/api/support': fail } });
      assert.equal((await app.api('/api/support/send', { note: 'x', email: '', page })).json.error, text);
    }
  }));

test('save: into Downloads without a Desktop, with CRLF, shown selected', { timeout: 60000 }, () =>
  withApp(async ({ dirs, app }) => {
    fs.mkdirSync(path.join(dirs.home, 'Downloads'));
    const preview = await app.api('/api/support/preview', { note: 'Hi', email: '', page });
    assert.match(preview.json.text, /^Lumastrider support log\nMade: {12}/);
    const saved = await app.api('/api/support/save', { note: 'Hi', email: '', page });
    assert.equal(saved.status, 200, saved.body);
    assert.equal(saved.json.folder, 'Downloads');
    assert.match(saved.json.name, /^Lumastrider support log \d{4}-\d\d-\d\d \d{4}\.txt$/);
    assert.equal(saved.json.path, path.join(dirs.home, 'Downloads', saved.json.name));
    const text = fs.readFileSync(saved.json.path, 'utf8');
    assert.ok(text.startsWith('Lumastrider support log\r\nMade:'));
    assert.ok(!/[^\r]\n/.test(text), 'every line ends in CR LF');
    assert.equal(fs.statSync(saved.json.path).mode & 0o777, 0o644);
    assert.ok((await waitForCalls(dirs, 'gdbus')).some((c) => c.join(' ').includes(saved.json.name.replaceAll(' ', '%20'))));
  }));

test('without a service address: send says so, save still works into the home folder', { timeout: 60000 }, () =>
  withApp(async ({ dirs, app }) => {
    const sent = await app.api('/api/support/send', { note: 'x', email: '', page });
    assert.equal(sent.json.error, 'Online services are off in this build');
    const saved = await app.api('/api/support/save', { note: 'x', email: '', page });
    assert.equal(saved.json.path, path.join(dirs.home, saved.json.name));
  }, { service: false }));
