// Making media with ffmpeg and files with the program's command-line render.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';

import { binary } from './app.mjs';

// Runs ffmpeg quietly, overwriting its output; throws when it fails.
export function ffmpeg(args) {
  execFileSync('ffmpeg', ['-nostdin', '-v', 'error', '-y', ...args]);
}

// Runs "--render" with args in folder, with the user folders dirs and temporary files
// there too; returns what it printed.
export function renderIn(folder, dirs, args) {
  const run = spawnSync(binary, ['--render', ...args], { cwd: folder, env: { ...dirs.env, TMPDIR: folder }, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}
