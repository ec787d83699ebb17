// A stand-in for the maker's online service, on node's own http and crypto. Run as a
// program inside a test's network namespace it serves the test settings' two bases
// (127.0.0.1:47650 and :47651); the test steers it through "/_fake/…" routes on the
// same ports. Tokens are signed with the test key, whose public half the test build of
// the program trusts.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
export const BASES = [47650, 47651];
const keyFile = path.resolve(here, '../../fixtures/signing/test-ed25519.pem');

// Returns "kind.payload.signature" as the service signs it; payload is an object or text.
export function signToken(kind, payload) {
  const key = crypto.createPrivateKey(fs.readFileSync(keyFile));
  const text = typeof payload === 'string' ? payload : JSON.stringify(payload);
  const head = `${kind}.${Buffer.from(text).toString('base64url')}`;
  return `${head}.${crypto.sign(null, Buffer.from(head), key).toString('base64url')}`;
}

// Returns a signed 99.0.0 update offer for this platform that serves file (a Buffer)
// gzipped, with the offer's fields changed by over: {token, gz, state}, state being
// what set() takes to offer it.
export function signedOffer(file, over = {}) {
  const gz = zlib.gzipSync(file);
  const offer = { v: '99.0.0', n: '', d: 0, p: 'linux-amd64', z: gz.length,
    h: crypto.createHash('sha256').update(gz).digest('hex'), ...over };
  const token = signToken('LSU1', offer);
  return { token, gz, state: { feed: { update: token }, file: gz.toString('base64') } };
}

// Returns token with its signature changed, so it is no longer genuine.
export function tamper(token) {
  const last = token.at(-1) === 'A' ? 'B' : 'A';
  return token.slice(0, -1) + last;
}

// Returns the public half of the test key as 44 characters of standard Base64.
export function publicKey() {
  const der = crypto.createPublicKey(crypto.createPrivateKey(fs.readFileSync(keyFile))).export({ type: 'spki', format: 'der' });
  return der.subarray(der.length - 32).toString('base64');
}

// ---- the service itself ----

// What the service answers; set by the test through "/_fake/set".
// feed: the "/api/feed" reply {venues, update}; suggest: the "/api/suggest" reply;
// file: the "/api/update/file" body as Base64; replies: per other path without its
// query (the approval and support routes), the JSON it answers; fail: per path, one of
// {status, body} (a status with a text body), {notJson: true}, {delayMs}, {overCap: bytes}, {trickleMs} (the update
// file's first half, then the rest that much later).
const state = { feed: {}, suggest: { ok: true }, file: '', replies: {}, fail: {} };
const requests = [];

function send(res, status, body, type = 'application/json') {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

async function answer(req, res, raw) {
  const body = raw.toString();
  const url = req.url ?? '';
  if (url === '/_fake/set') {
    Object.assign(state, JSON.parse(body));
    return send(res, 200, '{}');
  }
  if (url === '/_fake/requests') return send(res, 200, JSON.stringify(requests));
  if (url === '/_fake/close') {
    const port = JSON.parse(body).port;
    send(res, 200, '{}');
    return servers.get(port)?.close();
  }
  const route = url.split('?')[0];
  const record = { path: route, url, method: req.method, port: req.socket.localPort, headers: req.headers };
  if (req.method === 'PUT') {
    record.bytes = raw.toString('base64');  // an approval preview, checked by the test
  } else {
    try { record.body = JSON.parse(body); } catch { record.body = body; }
  }
  requests.push(record);

  const fail = state.fail[route];
  if (fail?.delayMs) await new Promise((r) => setTimeout(r, fail.delayMs));
  if (fail?.status) return send(res, fail.status, fail.body ?? '', 'text/plain');
  if (fail?.notJson) return send(res, 200, 'this is not JSON', 'text/plain');
  if (fail?.overCap) return send(res, 200, JSON.stringify({ pad: 'x'.repeat(fail.overCap) }));

  if (url === '/api/feed') return send(res, 200, JSON.stringify(state.feed));
  if (url === '/api/suggest') return send(res, 200, JSON.stringify(state.suggest));
  if (url === '/api/update/file') {
    if (!state.file) return send(res, 404, JSON.stringify({ error: 'no such update' }));
    const file = Buffer.from(state.file, 'base64');
    if (!fail?.trickleMs) return send(res, 200, file, 'application/gzip');
    res.writeHead(200, { 'Content-Type': 'application/gzip', 'Content-Length': file.length });
    res.write(file.subarray(0, file.length >> 1));
    await new Promise((r) => setTimeout(r, fail.trickleMs));
    return res.end(file.subarray(file.length >> 1));
  }
  if (route in state.replies) return send(res, 200, JSON.stringify(state.replies[route]));
  return send(res, 404, JSON.stringify({ error: `no route ${route}` }));
}

const servers = new Map();

function serve(port) {
  const server = http.createServer((req, res) => {
    const parts = [];
    req.on('data', (d) => parts.push(d));
    req.on('end', () => answer(req, res, Buffer.concat(parts)).catch((e) => send(res, 500, String(e))));
  });
  servers.set(port, server);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  await Promise.all(BASES.map(serve));
  process.stdout.write('ready\n');
}

// ---- the test's side ----

// Starts the fake inside ns; resolves an object to steer it:
// set(state) merges into what it answers, requests(path) the requests it received
// (optionally only those to path, without the query; a PUT's body as Base64 in "bytes"), close(port) stops one base listening.
export async function startFakeService(ns) {
  const child = ns.spawn(process.execPath, [fileURLToPath(import.meta.url)], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', (code) => reject(new Error(`fake service ended (${code})`)));
  });
  const open = [...BASES];
  const call = async (route, body = {}) => {
    const res = await ns.request(route, { port: open.at(-1), method: 'POST', body: JSON.stringify(body) });
    return JSON.parse(res.body);
  };
  return {
    set: (s) => call('/_fake/set', s),
    requests: async (p) => (await call('/_fake/requests')).filter((r) => !p || r.path === p),
    async close(port) {
      open.splice(open.indexOf(port), 1);
      await ns.request('/_fake/close', { port, method: 'POST', body: JSON.stringify({ port }) });
    },
  };
}
