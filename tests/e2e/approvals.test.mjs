// Client approval links against the fake online service: the link job with its
// progress and uploads, the refusals, the list with its unseen replies, the mail link;
// and the release build, which has no service.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { setup, startApp, testBinary, waitForCalls } from './lib/app.mjs';
import { startFakeService } from './lib/fake-service.mjs';
import { loadedLimit, until } from './lib/wait.mjs';

async function withService(fn, opts = {}) {
  const { ns, dirs, cleanup } = await setup();
  try {
    const fake = await startFakeService(ns);
    const app = await startApp(ns, dirs, { program: testBinary, ...opts });
    await fn({ ns, dirs, fake, app });
  } finally {
    await cleanup();
  }
}

// Writes a small ribbon clip into dir; returns its path.
function ribbon(dir, name, size = '640x64') {
  const file = path.join(dir, name);
  const r = spawnSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=s=${size}:r=25:d=1`,
    '-c:v', 'libx264', '-preset', 'ultrafast', file]);
  assert.equal(r.status, 0, String(r.stderr));
  return file;
}

const linkReply = { token: 'secret-bearer', id: 'ab c/1', link: 'https://example.test/a/1' };
const sendBody = (items) => ({ title: 'Cup final', client: 'Acme', from: 'Us', note: 'Hi', day: '2027-01-02',
  days: 14, items });

// Polls the job's progress until it ends, keeping every distinct step seen.
async function follow(app) {
  const seen = [];
  const done = await until('the link job to end', async () => {
    const p = (await app.api('/api/approval/progress')).json;
    if (!seen.length || seen.at(-1).step !== p.step || seen.at(-1).pct !== p.pct) seen.push(p);
    return !p.running && p;
  }, loadedLimit, 10);
  return { seen, done };
}

test('a link of two ribbons: previews, create, uploads with the bearer, the cache', { timeout: 180000 }, () =>
  withService(async ({ dirs, fake, app }) => {
    const a = ribbon(dirs.home, 'a.mp4');
    const b = ribbon(dirs.home, 'b.mp4', '3840x160');
    // Slow replies keep each stage in view long enough to be seen.
    await fake.set({ replies: { '/api/approval/create': linkReply, '/api/approval/video': { ok: true } },
      fail: { '/api/approval/create': { delayMs: 700 }, '/api/approval/video': { delayMs: 700 } } });
    const started = await app.api('/api/approval/send', sendBody([{ path: a, label: 'Home end' }, { path: b, label: '' }]));
    assert.deepEqual(started.json, { started: true });
    const again = await app.api('/api/approval/send', sendBody([{ path: a, label: '' }]));
    assert.equal(again.json.error, 'a link is already being made. Wait for it to finish');

    const { seen, done } = await follow(app);
    assert.deepEqual(done, { running: false, step: 'Done', pct: 1,
      result: { client: 'Acme', id: 'ab c/1', link: 'https://example.test/a/1', title: 'Cup final' } });
    const pcts = seen.map((p) => p.pct);
    assert.deepEqual(pcts, [...pcts].sort((x, y) => x - y), 'progress only moves forward');
    const at = (step) => seen.find((p) => p.step.startsWith(step));
    assert.ok(at('Making the phone preview of Home end (1 of 2)').pct < 0.35);
    const second = at('Making the phone preview of 3840 × 160 (2 of 2)');
    assert.ok(second.pct >= 0.35 && second.pct <= 0.7, JSON.stringify(second));
    assert.equal(at('Making the link').pct, 0.72);
    assert.match(at('Uploading 1 of 2').step, /^Uploading 1 of 2 \(\d+ KB\)$/);
    assert.equal(at('Uploading 1 of 2').pct, 0.75);
    assert.equal(at('Uploading 2 of 2').pct, 0.875);

    const [create] = await fake.requests('/api/approval/create');
    assert.deepEqual(Object.keys(create.body), ['client', 'computer', 'day', 'days', 'from', 'items', 'note', 'title']);
    assert.deepEqual(Object.keys(create.body.items[0]), ['bytes', 'dur', 'h', 'label', 'rh', 'rows', 'rw', 'vw', 'w']);
    assert.deepEqual(create.body.items[1], { ...create.body.items[1], h: 160, label: '', rh: 120, rows: 2, rw: 1920,
      vw: 2880, w: 3840 });
    const uploads = await fake.requests('/api/approval/video');
    assert.deepEqual(uploads.map((u) => u.url), ['/api/approval/video?id=ab%20c%2F1&n=0', '/api/approval/video?id=ab%20c%2F1&n=1']);
    uploads.forEach((u, n) => {
      assert.equal(u.method, 'PUT');
      assert.equal(u.headers.authorization, 'Bearer secret-bearer');
      assert.equal(u.headers['content-type'], 'video/mp4');
      const file = path.join(dirs.home, `up-${n}.mp4`);
      fs.writeFileSync(file, Buffer.from(u.bytes, 'base64'));
      assert.equal(create.body.items[n].bytes, fs.statSync(file).size);
      const probe = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_name,width,height',
        '-of', 'csv=p=0', file], { encoding: 'utf8' });
      assert.equal(probe.stdout.trim(), n === 0 ? 'h264,640,64' : 'h264,1920,240');
    });
    const cache = JSON.parse(fs.readFileSync(path.join(dirs.app, 'approvals.json'), 'utf8'));
    assert.deepEqual(cache.seen, { 'ab c/1': 0 });
    assert.ok(!fs.readFileSync(path.join(dirs.app, 'logs', 'lumastrider.log'), 'utf8').includes('secret-bearer'));
  }));

test('refusals: counts before files, a deleted file by its name, a service without links', { timeout: 120000 }, () =>
  withService(async ({ dirs, fake, app }) => {
    const gone = path.join(dirs.home, 'folder', 'gone.mp4');
    const refused = async (items) => (await app.api('/api/approval/send', sendBody(items))).json.error;
    assert.equal(await refused([]), 'tick at least one ribbon to send');
    assert.equal(await refused(Array(7).fill({ path: gone, label: '' })), 'one link can show up to 6 ribbons');
    assert.equal(await refused([{ path: gone, label: '' }]), "can't find gone.mp4 any more");
    assert.match(await refused([{ path: 'a.mp4', label: '' }]), /whole path|absolute/i);

    await fake.set({ fail: { '/api/approval/create': { status: 404, body: 'no' } } });
    const a = ribbon(dirs.home, 'a.mp4');
    assert.deepEqual((await app.api('/api/approval/send', sendBody([{ path: a, label: '' }]))).json, { started: true });
    const { done } = await follow(app);
    assert.equal(done.error,
      "The Lumastrider server isn't ready for approval links yet. Please try again after the next update");
    assert.equal(done.result, undefined);
    assert.equal((await fake.requests('/api/approval/video')).length, 0);
  }));

test('the list counts unseen replies, marks them seen and deletes with a refresh', { timeout: 60000 }, () =>
  withService(async ({ fake, app }) => {
    const link = (id, replies) => ({ id, title: id, ready: true, status: 'waiting', replies: Array(replies).fill({ name: 'C', d: 'approved' }) });
    await fake.set({ replies: { '/api/approval/list': { approvals: [link('x', 3), link('y', 0), { title: 'no id', replies: [1] }] },
      '/api/approval/delete': {} } });
    const list = async (body) => (await app.api('/api/approval/list', body)).json;
    const cached = await list({});
    assert.deepEqual(cached, { approvals: null, at: 0, error: '', seen: {}, unseen: 0 });
    const fresh = await list({ refresh: true });
    assert.equal(fresh.unseen, 1);
    assert.equal(fresh.approvals.length, 3);
    assert.ok(fresh.at > 0);
    const marking = await list({ refresh: true, seen: true });
    assert.deepEqual([marking.unseen, marking.seen], [1, {}]);
    const after = await list({});
    assert.deepEqual([after.unseen, after.seen], [0, { x: 3, y: 0 }]);

    await fake.set({ fail: { '/api/approval/list': { status: 500, body: 'down' } } });
    const failed = await list({ refresh: true });
    assert.match(failed.error, /^The Lumastrider server answered 500/);
    assert.equal(failed.approvals.length, 3, 'the cached list stays');
    assert.equal(failed.at, after.at);

    await fake.set({ fail: {} });
    assert.equal((await list({ delete: 'x' })).approvals.length, 3);
    assert.deepEqual((await fake.requests('/api/approval/delete')).map((r) => r.body), [{ id: 'x' }]);
    assert.equal((await fake.requests('/api/approval/list')).length, 4, 'the delete refreshed the list');
  }));

test('the mail link keeps "&" and "=" inside its values', { timeout: 60000 }, () =>
  withService(async ({ dirs, app }) => {
    const sent = await app.api('/api/approval/mail', { Subject: 'A&B=C', BODY: 'Hi there,\nsee x@y.z: $1+2' });
    assert.deepEqual(sent.json, { ok: true });
    const [[link]] = await waitForCalls(dirs, 'xdg-open');
    assert.equal(link, 'mailto:?subject=A%26B%3DC&body=Hi%20there%2C%0D%0Asee%20x@y.z:%20$1+2');
  }, { fakeTools: true }));

test('without a service address the link job never starts', { timeout: 60000 }, async () => {
  const { ns, dirs, cleanup } = await setup();
  try {
    const app = await startApp(ns, dirs);
    const sent = await app.api('/api/approval/send', sendBody([{ path: '/nonexistent/a.mp4', label: '' }]));
    assert.equal(sent.json.error, 'Online services are off in this build');
  } finally {
    await cleanup();
  }
});

test('cancel ends an upload under way; the next link is accepted', { timeout: 120000 }, () =>
  withService(async ({ dirs, fake, app }) => {
    const a = ribbon(dirs.home, 'a.mp4');
    await fake.set({ replies: { '/api/approval/create': linkReply, '/api/approval/video': { ok: true } },
      fail: { '/api/approval/video': { delayMs: 20000 } } });
    await app.api('/api/approval/send', sendBody([{ path: a, label: '' }]));
    await until('the upload', async () => (await app.api('/api/approval/progress')).json.step.startsWith('Uploading'),
      loadedLimit);
    assert.deepEqual((await app.api('/api/approval/cancel')).json, { ok: true });
    const { done } = await follow(app);
    assert.equal(done.error, 'Cancelled');
    assert.equal(fs.existsSync(path.join(dirs.app, 'approvals.json')), false, 'a link left unfinished is not kept');
    await fake.set({ fail: {} });
    assert.deepEqual((await app.api('/api/approval/send', sendBody([{ path: a, label: '' }]))).json, { started: true });
    assert.equal((await follow(app)).done.step, 'Done');
  }));
