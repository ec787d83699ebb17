// End-to-end helpers: each test gets a network namespace of its own (so port 47613 is
// its own), temporary user folders, and the real program started inside it.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { loadedLimit, sleep } from './wait.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../../..');
export const binary = path.join(root, 'build', 'lumastrider');
// The program built on the test settings: it trusts the test key and asks the fake
// online service (lib/fake-service.mjs) on its two loopback bases.
export const testBinary = path.join(root, 'build', 'lumastrider-test');
export const fakeBin = path.join(here, '..', 'fake-bin');
export const slowFFmpeg = path.join(here, 'slow-ffmpeg');
export const PORT = 47613;

// Test files may run with a PATH that lacks the namespace tools.
function which(name) {
  for (const dir of [...(process.env.PATH ?? '').split(':'), '/usr/sbin', '/usr/bin', '/sbin', '/bin']) {
    const p = path.join(dir, name);
    if (dir && fs.existsSync(p)) return p;
  }
  return name;
}
const nsenter = which('nsenter');
const unshare = which('unshare');

// A network namespace with loopback up, held open by a forwarder that lets this
// process reach ports inside it.
export async function namespace() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ls-e2e-'));
  const sock = path.join(dir, 'fwd.sock');
  const holder = spawn(unshare, ['-rn', 'sh', '-c', 'ip link set lo up && exec "$0" "$@"', process.execPath,
    path.join(here, 'forward.mjs'), sock], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    holder.stdout.once('data', resolve);
    holder.once('exit', (code) => reject(new Error(`namespace holder ended (${code})`)));
  });
  const children = [];
  const ns = {
    dir,
    // Starts a program inside the namespace.
    spawn(cmd, args, opts = {}) {
      const child = spawn(nsenter, [`--net=/proc/${holder.pid}/ns/net`, '--', cmd, ...args], opts);
      children.push(child);
      return child;
    },
    // Sends one HTTP request to 127.0.0.1:port inside the namespace. host: the Host
    // header (null: none); signal: an AbortSignal that drops the request. Resolves
    // {status, headers, body, bytes} (bytes: the body as a Buffer).
    request(urlPath, { port = PORT, method = 'GET', headers = {}, body, host, signal } = {}) {
      return new Promise((resolve, reject) => {
        const h = { ...headers };
        if (host !== null) h.Host = host ?? `127.0.0.1:${port}`;
        const req = http.request({
          method, path: urlPath, headers: h, setHost: false, signal,
          createConnection: () => {
            const s = net.connect(sock);
            s.write(`${port}\n`);
            return s;
          },
        }, (res) => {
          const parts = [];
          res.on('data', (d) => parts.push(d));
          res.on('end', () => {
            const bytes = Buffer.concat(parts);
            resolve({ status: res.statusCode, headers: res.headers, body: bytes.toString(), bytes });
          });
        });
        req.on('error', reject);
        req.end(body);
      });
    },
    async close() {
      for (const c of children) if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL');
      holder.kill('SIGKILL');
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
  return ns;
}

// Temporary user folders and the environment of one program run.
export function userDirs(base) {
  const dirs = {};
  for (const d of ['home', 'config', 'cache', 'docs', 'tools-log']) {
    dirs[d] = path.join(base, d);
    fs.mkdirSync(dirs[d], { recursive: true });
  }
  dirs.app = path.join(dirs.config, 'Lumastrider');
  dirs.env = {
    PATH: process.env.PATH, HOME: dirs.home, XDG_CONFIG_HOME: dirs.config, XDG_CACHE_HOME: dirs.cache,
    XDG_DOCUMENTS_DIR: dirs.docs, FAKE_TOOLS_LOG: dirs['tools-log'], MOSAICOR_NO_BROWSER: '1',
  };
  return dirs;
}

// Returns the calls a fake tool recorded, each a list of its arguments.
export function toolCalls(dirs, name) {
  const file = path.join(dirs['tools-log'], `${name}.log`);
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((l) => l.split('\t').slice(0, -1));
}

// Waits up to 3 s for a fake tool to record count calls (they run detached); returns them.
export async function waitForCalls(dirs, name, count = 1) {
  for (let i = 0; i < 150 && toolCalls(dirs, name).length < count; i++) await sleep(20);
  return toolCalls(dirs, name);
}

// Runs the program in ns. env replaces variables (undefined removes one); with
// fakeTools the fake desktop tools come first on PATH; nofile sets its soft limit of
// open descriptors (a number) or both limits ("soft:hard"); cwd is its working folder;
// program is the executable to run (the release build by default). Resolves once the program has said where it serves and answers there (wait: false
// resolves at once).
export async function startApp(ns, dirs, { args = [], env = {}, fakeTools = false, wait = true, nofile, cwd, program = binary } = {}) {
  const fullEnv = { ...dirs.env };
  if (fakeTools) fullEnv.PATH = `${fakeBin}:${fullEnv.PATH}`;
  for (const [k, v] of Object.entries(env)) {
    if (v === undefined) delete fullEnv[k];
    else fullEnv[k] = v;
  }
  const limit = typeof nofile === 'string' ? nofile : `${nofile}:`;
  const [cmd, argv] = nofile ? ['prlimit', [`--nofile=${limit}`, program, ...args]] : [program, args];
  const proc = ns.spawn(cmd, argv, { env: fullEnv, stdio: ['ignore', 'pipe', 'pipe'], cwd });
  const run = { proc, stdout: '', stderr: '' };
  proc.stdout.on('data', (d) => { run.stdout += d; });
  proc.stderr.on('data', (d) => { run.stderr += d; });
  // 'close' rather than 'exit': the output has been read by then.
  run.exited = new Promise((resolve) => proc.on('close', (code, signal) => resolve({ code, signal })));
  if (!wait) return run;

  const deadline = Date.now() + loadedLimit;
  let m;
  while (!(m = run.stderr.match(/running at http:\/\/127\.0\.0\.1:(\d+) /))) {
    if (proc.exitCode !== null || Date.now() > deadline) throw new Error(`the program did not start:\n${run.stderr}`);
    await sleep(20);
  }
  run.port = Number(m[1]);
  run.address = `http://127.0.0.1:${run.port}`;
  while ((await ns.request('/hello', { port: run.port }).catch(() => null))?.status !== 200) {
    if (Date.now() > deadline) throw new Error('the program does not answer');
    await sleep(20);
  }
  run.token = JSON.parse(fs.readFileSync(path.join(dirs.app, 'instance.json'), 'utf8')).token;
  // Calls an API route with the token and a JSON body; resolves {status, json, body}.
  run.api = async (route, body = {}, opts = {}) => {
    const res = await ns.request(route, {
      port: run.port, method: 'POST', body: JSON.stringify(body),
      headers: { 'X-Token': run.token, 'Content-Type': 'application/json' }, ...opts,
    });
    let json;
    try { json = JSON.parse(res.body); } catch { json = undefined; }
    return { ...res, json };
  };
  return run;
}

// One test's namespace and folders, closed by the returned cleanup.
export async function setup() {
  const ns = await namespace();
  const dirs = userDirs(ns.dir);
  return { ns, dirs, cleanup: () => ns.close() };
}

// Resolves the program's exit, or rejects after ms.
export function exitWithin(run, ms) {
  return Promise.race([run.exited, sleep(ms).then(() => { throw new Error(`still running after ${ms} ms`); })]);
}

// Returns the ids of processes whose environment holds the given text.
export function processesWith(text) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(text)) found.push(Number(pid));
    } catch { /* gone or not readable */ }
  }
  return found;
}
