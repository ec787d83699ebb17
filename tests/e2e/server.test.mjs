// The local API server seen from outside: Host guard, token check, the route table.
import assert from 'node:assert/strict';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';
import { sleep, until } from './lib/wait.mjs';

// Every route of the table but "/" and "/hello"; each needs the token.
const tokenRoutes = [
  '/api/info', '/api/pick', '/api/pick-folder', '/api/probe', '/api/start', '/api/screens', '/api/screens/save',
  '/api/batch/pick', '/api/batch/check', '/api/batch/start', '/api/batch/fulllength', '/api/pattern/start',
  '/api/pattern/preview', '/api/cancel', '/api/status', '/api/reveal', '/api/open-link', '/api/quit', '/api/bye',
  '/api/show', '/api/prefs', '/api/thumb', '/api/preview', '/api/preview/image', '/api/preview/save', '/api/log',
  '/api/design/info', '/api/design/build', '/api/design/names', '/api/design/stream/open',
  '/api/design/stream/frames', '/api/design/stream/close', '/api/design/audio/add', '/api/design/audio/open',
  '/api/design/audio/file', '/api/design/video/pick', '/api/design/video/add', '/api/design/video/upload',
  '/api/design/video/status', '/api/design/video/frame', '/api/design/names/progress', '/api/design/names/cancel',
  '/api/fonts', '/api/fonts/file', '/api/kits', '/api/kits/save', '/api/kits/delete', '/api/playlist/plan',
  '/api/playlist/save', '/api/playlist/open', '/api/playlist/make', '/api/playlist/report', '/api/playlist/plays',
  '/api/playout/playlist', '/api/feed', '/api/feed/check', '/api/feed/soon', '/api/update/install', '/api/suggest',
  '/api/support/preview', '/api/support/send', '/api/support/save', '/api/approval/send',
  '/api/approval/progress', '/api/approval/cancel', '/api/approval/list', '/api/approval/pick',
  '/api/approval/mail', '/output', '/playout/media/', '/api/playout/state', '/api/playout/wait',
  '/api/playout/show', '/api/playout/go', '/api/playout/report', '/api/playout/pick', '/api/playout/displays',
  '/api/playout/output/open', '/api/playout/output/close', '/api/playout/send', '/api/playout/refresh',
];

describe('local API server', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs);
  });
  after(() => env.cleanup());

  test('the Host guard comes first on every path', async () => {
    const pass = ['127.0.0.1:47613', 'LOCALHOST', 'localhost.:47613', '[::1]:47613', '::1', '[::1]'];
    const refuse = ['127.0.0.2', 'example.com', 'localhost..', ''];
    for (const p of ['/', '/hello', '/api/info', '/api/unknown']) {
      for (const host of pass) {
        const res = await env.ns.request(`${p}?t=${app.token}`, { host });
        assert.notEqual(res.status, 403, `${p} with Host ${host}`);
      }
      for (const host of [...refuse, null]) {
        const res = await env.ns.request(p, { host });
        assert.equal(res.status, 403, `${p} with Host ${host}`);
        assert.equal(res.body, 'forbidden\n');
      }
    }
  });

  test('/hello names the instance without its token, and counts calls', async () => {
    const first = JSON.parse((await env.ns.request('/hello')).body);
    assert.deepEqual(Object.keys(first), ['App', 'Calls', 'PID', 'URL']);
    assert.equal(first.App, 'Lumastrider');
    assert.equal(first.URL, 'http://127.0.0.1:47613/');
    assert.equal(first.PID, app.proc.pid);
    assert.ok(!first.URL.includes(app.token));
    await app.api('/api/info');
    await app.api('/api/info', {}, { headers: { 'X-Token': 'wrong' } });
    const second = JSON.parse((await env.ns.request('/hello')).body);
    assert.equal(second.Calls, first.Calls + 1);
  });

  test('every route but the page and /hello needs the token', async () => {
    assert.equal(tokenRoutes.length + 2, 83);
    for (const r of tokenRoutes) {
      const res = await env.ns.request(r, { method: 'POST', body: '{}' });
      assert.equal(res.status, 403, r);
      assert.equal(res.body, 'forbidden\n', r);
    }
    const viaQuery = await env.ns.request(`/api/info?t=${app.token}`);
    assert.equal(viaQuery.status, 200);
    const wrongHeader = await env.ns.request(`/api/info?t=${app.token}`, { headers: { 'X-Token': 'x'.repeat(32) } });
    assert.equal(wrongHeader.status, 403);
  });

  test('/api/info, the page and unknown paths', async () => {
    const info = await app.api('/api/info');
    assert.equal(info.status, 200);
    assert.deepEqual(info.json, { copyright: '© 2026 Lumastrider', fileManager: 'Files', version: '1.29.0' });
    const page = await env.ns.request('/?x=1');
    assert.equal(page.status, 200);
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(page.headers['cache-control'], 'no-store');
    for (const p of ['/favicon.ico', '/api/unknown']) {
      const res = await env.ns.request(p);
      assert.equal(res.status, 404, p);
      assert.equal(res.body, '404 page not found\n');
    }
  });

  test('/api/log answers lines after since, and the start line', async () => {
    const all = await app.api('/api/log', { since: 0 });
    assert.equal(all.json.lines[0].n, 1);
    assert.match(all.json.lines[0].s, /^Lumastrider 1\.29\.0 on linux\/amd64 · © 2026 Lumastrider$/);
    const none = await app.api('/api/log', { since: all.json.last });
    assert.equal(none.json.lines, null);
    assert.equal(none.json.last, all.json.last);
    const bad = await app.api('/api/log', undefined, { body: 'not json' });
    assert.equal(bad.json.lines[0].n, 1);
  });

  test('/api/open-link opens only plain https links', async () => {
    for (const url of ['http://example.com', 'https://a b', 'https://a\tb', 'file:///etc/passwd']) {
      const res = await app.api('/api/open-link', { url });
      assert.equal(res.status, 400, url);
      assert.equal(res.json.error, 'only https:// links can be opened');
    }
    const bad = await app.api('/api/open-link', undefined, { body: '{' });
    assert.equal(bad.status, 400);
  });

  test('/api/show and /api/feed without the own window', async () => {
    assert.deepEqual((await app.api('/api/show')).json, { own: false });
    const feed = await app.api('/api/feed');
    assert.deepEqual(feed.json, {
      version: '1.29.0', screensRev: 0, venuesRev: 0, updateReady: false,
      servicesOff: 'Online services are off in this build',
    });
  });

  // Sends bytes as they stand (Node's client refuses a NUL or a second Host) and
  // resolves the status of the answer.
  function raw(head) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no answer to ${JSON.stringify(head)}`)), 5000);
      const s = net.connect(path.join(env.ns.dir, 'fwd.sock'));
      let got = '';
      s.on('data', (d) => { got += d; });
      s.on('end', () => {
        clearTimeout(timer);
        resolve(Number(got.split(' ')[1]));
      });
      s.on('error', reject);
      s.write(`${app.port}\n`);
      s.write(Buffer.from(`${head}Connection: close\r\n\r\n`, 'latin1'));
    });
  }

  test('Host and token are compared whole, as they came', async () => {
    const get = (hosts, token = app.token) => raw(`GET /api/info HTTP/1.1\r\n${hosts.map((h) => `Host: ${h}\r\n`).join('')}`
      + `X-Token: ${token}\r\n`);
    assert.equal(await get(['127.0.0.1:47613']), 200);
    for (const hosts of [['127.0.0.1%00.evil.example'], ['localhost%00.evil'], ['127.0.0.%31'], ['127.0.0.1:47613%00evil'],
      ['127.0.0.1', 'evil.example'], ['evil.example', '127.0.0.1'], ['127.0.0.1', '127.0.0.1']]) {
      assert.equal(await get(hosts), 403, JSON.stringify(hosts));
    }
    for (const token of [`${app.token}%00junk`, `${app.token.slice(0, 31)}%00`]) {
      assert.equal(await get(['127.0.0.1'], token), 403, JSON.stringify(token));
    }
    // A raw NUL is no header value at all: the request is refused as malformed.
    assert.equal(await get(['127.0.0.1\0.evil.example']), 400);
    assert.equal(await get(['127.0.0.1'], `${app.token}\0junk`), 400);
  });

  test('every method reaches the routes, and a body without a length is empty', async () => {
    const call = (method, extra = '') => raw(`${method} /api/info HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Token: ${app.token}\r\n${extra}`);
    for (const method of ['GET', 'POST', 'PROPFIND', 'TRACE', 'CONNECT', 'BREW']) {
      assert.equal(await call(method), 200, method);
    }
    const none = await raw(`POST /api/open-link HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Token: ${app.token}\r\n`);
    assert.equal(none, 400);  // answered at once: an empty body is no JSON
    const log = await raw(`POST /api/log HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Token: ${app.token}\r\n`);
    assert.equal(log, 200);
  });

  test('/api/log over its body limit still answers since 0', async () => {
    const res = await app.api('/api/log', undefined, { body: Buffer.alloc((64 << 20) + 1, 0x20) });
    assert.equal(res.status, 200);
    assert.equal(res.json.lines[0].n, 1);
    assert.equal((await app.api('/api/status')).status, 200);
  });
});

describe('many idle connections', () => {
  test('1,100 sockets that never finish their headers leave /api/status answering', async () => {
    const env = await setup();
    const held = [];
    try {
      const app = await startApp(env.ns, env.dirs, { nofile: 1024 });
      for (let i = 0; i < 1100; i++) {
        const s = net.connect(path.join(env.ns.dir, 'fwd.sock'));
        s.on('error', () => {});
        s.write(`${app.port}\nGET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\n`);
        held.push(s);
      }
      await new Promise((r) => setTimeout(r, 1000));
      const res = await Promise.race([app.api('/api/status'), new Promise((r) => setTimeout(() => r({ status: 'no answer' }), 5000))]);
      assert.equal(res.status, 200);
    } finally {
      for (const s of held) s.destroy();
      await env.cleanup();
    }
  });
});

describe('connection limits', () => {
  // A raw connection to the program through the namespace's forwarder, sending text.
  function connect(env, port, text = '') {
    const s = net.connect(path.join(env.ns.dir, 'fwd.sock'));
    s.on('error', () => {});
    s.got = '';
    s.on('data', (d) => { s.got += d; });
    s.ended = new Promise((r) => s.on('close', () => r(true)));
    s.write(`${port}\n${text}`);
    return s;
  }
  // A connection in the middle of a request: its headers sent, its body never. It
  // resolves true once the program has read the headers (its 100 Continue), false
  // when it was answered instead.
  function midRequest(env, port) {
    const s = connect(env, port,
      'POST /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: 10\r\n\r\n');
    s.reading = until('an answer to a request in the middle', () => {
      if (s.got.startsWith('HTTP/1.1 100 Continue')) return 'in';
      if (/\r\n\r\n/.test(s.got)) return 'answered';
    }, 30000, 5).then((v) => v === 'in');
    return s;
  }
  const isClosed = (s) => s.destroyed || s.readableEnded;

  test('idle and slow connections are closed after 10 s', async () => {
    const env = await setup();
    const held = [];
    try {
      const app = await startApp(env.ns, env.dirs);
      const start = Date.now();
      for (let i = 0; i < 20; i++) {
        const s = connect(env, app.port);
        // Half send nothing; half send a header a byte every 200 ms and never end it.
        if (i % 2) {
          const head = 'GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: ' + 'x'.repeat(200);
          let at = 0;
          s.timer = setInterval(() => { if (at < head.length && !s.destroyed) s.write(head[at++]); }, 200);
        }
        held.push(s);
      }
      const times = await Promise.all(held.map((s) => s.ended.then(() => Date.now() - start)));
      assert.ok(Math.min(...times) > 8000 && Math.max(...times) < 14000, JSON.stringify([Math.min(...times), Math.max(...times)]));
    } finally {
      for (const s of held) {
        clearInterval(s.timer);
        s.destroy();
      }
      await env.cleanup();
    }
  });

  test('at the cap the longest idle connection makes room; one in a request never does; 503 when none can', async () => {
    const env = await setup();
    const idle = [], mid = [];
    try {
      const app = await startApp(env.ns, env.dirs, { nofile: '256:256' });  // a cap of 128 connections
      for (let i = 0; i < 64; i++) idle.push(connect(env, app.port));
      for (let i = 0; i < 64; i++) mid.push(midRequest(env, app.port));
      assert.ok((await Promise.all(mid.map((s) => s.reading))).every(Boolean));
      // Page calls keep being answered while idle connections can make room for them.
      for (let i = 0; i < 3; i++) assert.equal((await app.api('/api/status')).status, 200);
      // Requests in the middle push the idle ones out until none is left to close.
      let refused;
      for (let i = 0; i < 200 && !refused; i++) {
        const s = midRequest(env, app.port);
        if (await s.reading) mid.push(s);
        else refused = s;
      }
      assert.ok(refused, 'no connection was refused');
      assert.match(refused.got, /^HTTP\/1.1 503 Service Unavailable\r\n/);
      assert.ok(refused.got.endsWith('\r\n\r\ntoo many connections\n'));
      await Promise.all(idle.map((s) => s.ended));
      assert.deepEqual(mid.filter(isClosed).length, 0);
      const busy = await app.api('/api/status');
      assert.equal(busy.status, 503);
      assert.equal(busy.body, 'too many connections\n');
      // Ending the requests frees their places.
      for (const s of mid) s.destroy();
      await until('a page call answered', async () => (await app.api('/api/status')).status === 200);
    } finally {
      for (const s of [...idle, ...mid]) s.destroy();
      await env.cleanup();
    }
  });

  test('page calls get through a flood that re-opens idle sockets as fast as they close', async () => {
    const env = await setup();
    try {
      const app = await startApp(env.ns, env.dirs, { nofile: '1024:1024' });  // a cap of 512 connections
      // The flood runs inside the namespace, 800 sockets each opened again as it closes;
      // it prints how many it re-opened so far.
      const flood = env.ns.spawn(process.execPath, ['-e', `
        const net = require('node:net');
        let reopened = 0;
        const open = () => {
          const s = net.connect(${app.port}, '127.0.0.1');
          s.on('error', () => {});
          s.on('close', () => { reopened++; open(); });
        };
        for (let i = 0; i < 800; i++) open();
        setInterval(() => process.stdout.write(reopened + '\\n'), 100);
      `], { stdio: ['ignore', 'pipe', 'inherit'] });
      let reopened = 0;
      flood.stdout.on('data', (d) => { reopened = Number(String(d).trim().split('\n').pop()); });
      await until('the flood to push connections out', () => reopened >= 2000, 60000);
      const times = [];
      for (let i = 0; i < 30; i++) {
        const t0 = Date.now();
        const res = await Promise.race([app.api('/api/status'), sleep(5000).then(() => ({ status: 'no answer' }))]);
        times.push(Date.now() - t0);
        assert.equal(res.status, 200, `call ${i}`);
        await sleep(50);
      }
      assert.ok(Math.max(...times) < 1000, JSON.stringify(times));
      assert.ok(reopened > 4000, `${reopened} re-opened`);
    } finally {
      await env.cleanup();
    }
  });
});
