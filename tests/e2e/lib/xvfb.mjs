// A virtual X display inside a test's network namespace.
import { sleep } from './wait.mjs';

// Starts Xvfb of the given size ("1920x1080") in the namespace; resolves its display name.
export async function xvfb(ns, size) {
  const x = ns.spawn('Xvfb', ['-displayfd', '1', '-nolisten', 'tcp', '-screen', '0', `${size}x24`],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  x.stdout.on('data', (d) => { out += d; });
  for (const deadline = Date.now() + 10000; !out.includes('\n'); await sleep(20)) {
    if (x.exitCode !== null || Date.now() > deadline) throw new Error('Xvfb did not start');
  }
  return `:${out.trim()}`;
}
