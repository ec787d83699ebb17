// Reading the linear timecode on a file's right channel back with libltc.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

import { root } from './app.mjs';

// The LTC labels on the right channel of file, one per frame found.
export function ltcLabels(file) {
  const pcm = execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-i', file, '-af', 'pan=mono|c0=c1', '-f', 's16le',
    '-ar', '48000', '-ac', '1', 'pipe:1'], { maxBuffer: 1 << 26 });
  const out = execFileSync(path.join(root, 'build', 'patterns', 'ltc_decode'), [], { input: pcm, encoding: 'utf8' });
  return out.trim().split('\n').filter(Boolean);
}

// The frame number of a label HH:MM:SS:FF (";" before drop-frame frames) at a
// nominal rate, for spans that cross no minute boundary.
export const frameOf = (label, nominal) => {
  const [h, m, s, f] = label.split(/[:;]/).map(Number);
  return ((h * 60 + m) * 60 + s) * nominal + f;
};
