// The playout over the local API: the long poll, prepared clips served to players,
// the output page, picked files turned into clips, and the screen output's control.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function lavfi(source, out, extra = ['-c:v', 'libx264', '-preset', 'ultrafast']) {
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', source, ...extra, out]);
}

function threads(pid) {
  return fs.readdirSync(`/proc/${pid}/task`).length;
}

describe('playout routes', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs, { fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_EXIT: '1' } });
  });
  after(() => env.cleanup());

  const wait = (ver) => app.api(`/api/playout/wait?ver=${ver}`);

  test('a long poll answers at once, wakes on a change, and fifty wake together', async () => {
    const first = await app.api('/api/playout/state');
    assert.equal(first.status, 200);
    const ver = first.json.ver;
    let t0 = Date.now();
    assert.equal((await wait(-1)).json.ver, ver);
    assert.ok(Date.now() - t0 < 1000);

    const waits = Array.from({ length: 50 }, () => wait(ver));
    await sleep(300);
    t0 = Date.now();
    const go = await app.api('/api/playout/go', { kind: 'black' });
    assert.equal(go.json.ver, ver + 1);
    assert.equal(go.json.cmd.kind, 'black');
    const woken = await Promise.all(waits);
    assert.ok(Date.now() - t0 < 1000, `${Date.now() - t0} ms after the change`);
    for (const w of woken) assert.equal(w.json.ver, ver + 1);
  });

  test('a long poll on the current version ends after 20 s unchanged', { timeout: 30000 }, async () => {
    const ver = (await app.api('/api/playout/state')).json.ver;
    const t0 = Date.now();
    const res = await wait(ver);
    const took = Date.now() - t0;
    assert.equal(res.json.ver, ver);
    assert.ok(took >= 19500 && took < 22000, `${took} ms`);
  });

  test('an abandoned long poll lets its thread go', async () => {
    const ver = (await app.api('/api/playout/state')).json.ver;
    await sleep(300);
    const base = threads(app.proc.pid);  // connections kept alive reuse their threads
    const ctl = new AbortController();
    const polls = [];
    for (let i = 0; i < 10; i++) {
      polls.push(env.ns.request(`/api/playout/wait?ver=${ver}`, {
        port: app.port, method: 'POST', headers: { 'X-Token': app.token }, signal: ctl.signal,
      }).catch(() => null));
    }
    for (let i = 0; i < 100 && threads(app.proc.pid) < base + 5; i++) await sleep(50);
    assert.ok(threads(app.proc.pid) >= base + 5, `${threads(app.proc.pid)} threads, ${base} before`);
    ctl.abort();
    await Promise.all(polls);
    const t0 = Date.now();
    while (Date.now() - t0 < 3000 && threads(app.proc.pid) > base + 1) await sleep(50);
    assert.ok(threads(app.proc.pid) <= base + 1, `${threads(app.proc.pid)} threads, ${base} before`);
  });

  test('prepared clips: token, names, ranges and a renewed time', async () => {
    const cache = path.join(env.dirs.cache, 'Lumastrider', 'playout');
    fs.mkdirSync(cache, { recursive: true });
    const key = '0123456789abcdef01234567';
    const bytes = Buffer.from(Array.from({ length: 5000 }, (_, i) => (i * 7) % 256));
    fs.writeFileSync(path.join(cache, `${key}.mp4`), bytes);
    fs.writeFileSync(path.join(cache, `${key}.json`), '{"duration":1}');
    const old = new Date(Date.now() - 10 * 86400e3);
    fs.utimesSync(path.join(cache, `${key}.mp4`), old, old);

    const cases = [
      [`/playout/media/${key}.mp4`, 403, 'forbidden\n'],
      [`/playout/media/${key.toUpperCase()}.mp4?t=${app.token}`, 404, '404 page not found\n'],
      [`/playout/media/${key.slice(1)}.mp4?t=${app.token}`, 404, '404 page not found\n'],
      [`/playout/media/${key}.json?t=${app.token}`, 404, '404 page not found\n'],
      [`/playout/media/${key.replace('0', 'f')}.mp4?t=${app.token}`, 404, '404 page not found\n'],
      [`/playout/media/a/${key}.mp4?t=${app.token}`, 404, '404 page not found\n'],
    ];
    for (const [p, status, body] of cases) {
      const res = await env.ns.request(p, { port: app.port });
      assert.equal(res.status, status, p);
      assert.equal(res.body, body, p);
    }
    const part = await env.ns.request(`/playout/media/${key}.mp4?t=${app.token}`, {
      port: app.port, headers: { Range: 'bytes=0-99' },
    });
    assert.equal(part.status, 206);
    assert.equal(part.headers['content-range'], 'bytes 0-99/5000');
    assert.equal(part.headers['cache-control'], 'no-store');
    assert.deepEqual(part.bytes, bytes.subarray(0, 100));
    assert.ok(fs.statSync(path.join(cache, `${key}.mp4`)).mtimeMs > Date.now() - 60e3);
    const whole = await env.ns.request(`/playout/media/${key}.mp4`, { port: app.port, headers: { 'X-Token': app.token } });
    assert.equal(whole.status, 200);
    assert.equal(whole.headers['content-type'], 'video/mp4');
    assert.deepEqual(whole.bytes, bytes);
  });

  test('the output page needs the token in the header or the query', async () => {
    for (const [opts, q, status] of [[{ headers: { 'X-Token': app.token } }, '', 200], [{}, `?t=${app.token}`, 200], [{}, '', 403]]) {
      const res = await env.ns.request(`/output${q}`, { port: app.port, ...opts });
      assert.equal(res.status, status, q);
      if (status === 200) {
        assert.equal(res.headers['content-type'], 'text/html; charset=utf-8');
        assert.equal(res.headers['cache-control'], 'no-store');
      } else {
        assert.equal(res.body, 'forbidden\n');
      }
    }
  });

  test('picked files become clips by stem, with problems for the rest', { timeout: 120000 }, async () => {
    const show = (await app.api('/api/playout/state')).json.show;
    show.ribbons = [
      { name: 'Bowl', w: 13408, h: 80, x0: 0, y: 0 },
      { name: 'Fascia', w: 7168, h: 80, x0: 0, y: 560 },
      { name: 'Small', w: 1920, h: 80, x0: 0, y: 960 },
    ];
    assert.equal((await app.api('/api/playout/show', show)).status, 200);
    const d = env.dirs.home;
    const src = 'color=blue:r=5:d=1';
    lavfi(`${src}:s=13408x80`, path.join(d, 'Bank_13408x80.mp4'));
    lavfi(`${src}:s=13408x80`, path.join(d, 'Bank_13408x80_HAP.mov'), ['-c:v', 'hap']);
    lavfi(`${src}:s=7168x80`, path.join(d, 'Bank_7168x80.mp4'));
    lavfi(`${src}:s=1920x80`, path.join(d, '1920x80.mp4'));
    lavfi(`${src}:s=640x80`, path.join(d, 'Wrong.mp4'));
    fs.writeFileSync(path.join(d, 'broken.mp4'), 'not a video');
    const p = (n) => path.join(d, n);

    for (const order of [['Bank_13408x80_HAP.mov', 'Bank_13408x80.mp4'], ['Bank_13408x80.mp4', 'Bank_13408x80_HAP.mov']]) {
      const res = await app.api('/api/playout/pick', {
        paths: [...order.map(p), ` "${p('Bank_7168x80.mp4')}" `, p('1920x80.mp4'), p('Wrong.mp4'), p('broken.mp4')],
      });
      assert.equal(res.status, 200, res.body);
      assert.deepEqual(Object.keys(res.json), ['clips', 'problems']);
      const [bank, small] = res.json.clips;
      assert.equal(res.json.clips.length, 2);
      assert.equal(bank.name, 'Bank');
      assert.match(bank.id, /^n\d+0$/);
      assert.deepEqual(bank.files, { Bowl: p('Bank_13408x80.mp4'), Fascia: p('Bank_7168x80.mp4') });
      assert.equal(small.name, '1920x80');
      assert.deepEqual(small.files, { Small: p('1920x80.mp4') });
      assert.deepEqual(res.json.problems, [
        "broken.mp4: This file doesn't look like a video ffmpeg can read",
        'Wrong.mp4 is 640 × 80, which isn’t the size of any ribbon in the layout.',
      ]);
    }
    const none = await app.api('/api/playout/pick', { paths: [p('Wrong.mp4')] });
    assert.equal(none.json.clips, null);
  });

  test('the picker cancelled answers cancelled', async () => {
    const res = await app.api('/api/playout/pick', {});
    assert.deepEqual(res.json, { cancelled: true });
  });

  test('output control without the own window', async () => {
    const disp = await app.api('/api/playout/displays');
    assert.deepEqual(disp.json, { displays: [], native: false });
    const open = await app.api('/api/playout/output/open', { display: 0, base: 'https://example.com' });
    assert.deepEqual(open.json, { native: false, url: `/output?t=${app.token}` });
    const before = (await app.api('/api/playout/state')).json;
    const close = await app.api('/api/playout/output/close');
    assert.deepEqual(close.json, { ok: true });
    const afterClose = (await app.api('/api/playout/state')).json;
    assert.equal(afterClose.closed, before.closed + 1);
    assert.equal(afterClose.ver, before.ver + 1);
  });

  test('the send route without the NDI runtime: messages, the stored name and the status', async () => {
    const ndi = await app.api('/api/playout/send', { ndi: true });
    assert.equal(ndi.status, 400);
    assert.deepEqual(ndi.json, { error: "NDI: The NDI Runtime isn't installed on this computer" });
    const both = await app.api('/api/playout/send', { ndi: true, syphon: true });
    assert.equal(both.json.error, "NDI: The NDI Runtime isn't installed on this computer Syphon: Syphon is only on a Mac");
    const bad = await app.api('/api/playout/send', { ndi: 'yes' });
    assert.equal(bad.status, 400);

    const named = await app.api('/api/playout/send', { ndiName: ' LED (main)\t', syphonFlip: true });
    assert.equal(named.status, 200);
    assert.equal(named.json.show.output.ndiName, 'LED main');
    assert.equal(named.json.show.output.syphonFlip, true);
    const saved = JSON.parse(fs.readFileSync(path.join(env.dirs.config, 'Lumastrider', 'playout', 'show.json'), 'utf8'));
    assert.equal(saved.output.ndiName, 'LED main');
    const send = named.json.send;
    assert.deepEqual(send.ndi, { on: false, watching: 0 });
    assert.equal(send.ndiWhy, "The NDI Runtime isn't installed on this computer");
    assert.ok(send.ndiURL.startsWith('https://'));
    assert.equal(send.fps, undefined);
    assert.equal(named.json.now.kind, 'black');
  });

  test('a playlist period becomes the loop, and its plays are logged per ribbon', async () => {
    const show = (await app.api('/api/playout/state')).json.show;
    show.ribbons = [{ name: 'Bowl', w: 13408, h: 80, x0: 0, y: 0 }, { name: 'Fascia', w: 7168, h: 80, x0: 0, y: 560 }];
    await app.api('/api/playout/show', show);
    const files = (n) => ({ 'Stadium Bowl': `/v/${n}_13408x80.mp4`, Fascia: ` /v/${n}_7168x80.mp4 ` });
    const playlist = {
      match: { name: 'Cup Final', date: '2026-05-02' },
      screens: [{ name: 'Stadium Bowl', w: 13408, h: 80, fps: 50 }, { name: 'Fascia', w: 7168, h: 80, fps: 50 }],
      sponsors: [
        { id: 'acme', name: 'Acme', seconds: 10, files: files('acme'), spots: { p1: 2 } },
        { id: 'bee', name: 'Bee', seconds: 10, files: files('bee'), spots: { p1: 1 } },
      ],
      periods: [{ id: 'p1', name: 'First Half', seconds: 50, fill: true }],
    };
    const unnamed = await app.api('/api/playout/playlist', { playlist: { ...playlist, match: { name: ' ' } }, period: 'p1' });
    assert.equal(unnamed.json.error, 'give the match a name in the Playlist section first: the plays are logged under it');

    const res = await app.api('/api/playout/playlist', { playlist, period: 'first half' });
    assert.equal(res.status, 200, res.body);
    const loop = res.json.show.loop;
    assert.deepEqual(loop.map((c) => c.id.replace(/-.*/, '-')), ['pl1-', 'pl2-', 'pl3-']);
    assert.deepEqual(res.json.show.playlist, {
      match: 'Cup Final', date: '2026-05-02', period: 'First Half', screens: { Bowl: 'Stadium Bowl', Fascia: 'Fascia' },
    });
    assert.equal(loop[0].files.Fascia, `/v/${loop[0].sponsor}_7168x80.mp4`);

    const plays = path.join(env.dirs.app, 'plays');
    const lines = () => (fs.existsSync(plays) ? fs.readdirSync(plays) : [])
      .flatMap((f) => fs.readFileSync(path.join(plays, f), 'utf8').split('\n').filter(Boolean)).map((l) => JSON.parse(l));
    await app.api('/api/playout/report', { ended: { id: loop[0].id, seconds: 0, cut: false } });
    assert.equal(lines().length, 0);
    await app.api('/api/playout/report', { ended: { id: loop[0].id, seconds: 12.5, cut: true } });
    const logged = lines();
    assert.equal(logged.length, 2);
    assert.deepEqual(logged.map((l) => l.screen), ['Stadium Bowl', 'Fascia']);
    for (const l of logged) {
      assert.equal(l.at, logged[0].at);
      assert.equal(l.source, 'player');
      assert.equal(l.cut, true);
      assert.equal(l.seconds, 12.5);
      assert.equal(l.sponsor, loop[0].sponsor);
      assert.equal(l.period, 'First Half');
      assert.equal(l.match, 'Cup Final');
    }
    assert.ok(Math.abs(Date.parse(logged[0].at) - (Date.now() - 12500)) < 5000);
  });
});
