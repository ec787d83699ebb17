// The stand-in NDI runtimes built with the program, build/ndi-fake/<variant>/libndi.so.6:
// "complete", "old" (lacks an entry point of NDI 5) and "nostart" (its initialize
// answers false). Their version is "fake 6.0" and a source is named "<host> (<name>)".
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { root } from './app.mjs';

export const fakeNDI = (variant = 'complete') => path.join(root, 'build', 'ndi-fake', variant, 'libndi.so.6');

// The source name the stand-in gives to name.
export const fakeSourceName = (name) => `${os.hostname()} (${name})`;

// Folders for the program's NDI search and the stand-in's logs under base: env points
// NDI_RUNTIME_DIR_V6 and _V5 at v6 and v5 (empty at first), the frame log at frames and
// the source log at calls; place(variant, folder, file) copies a stand-in in.
export function ndiFolders(base) {
  const f = {
    v6: path.join(base, 'ndi-v6'), v5: path.join(base, 'ndi-v5'),
    frames: path.join(base, 'ndi-frames.log'), calls: path.join(base, 'ndi-calls.log'),
  };
  fs.mkdirSync(f.v6, { recursive: true });
  fs.mkdirSync(f.v5, { recursive: true });
  f.env = {
    LUMASTRIDER_NDI_LIB: undefined, NDI_RUNTIME_DIR_V6: f.v6, NDI_RUNTIME_DIR_V5: f.v5,
    LS_FAKE_NDI_FRAMES: f.frames, LS_FAKE_NDI_CALLS: f.calls,
  };
  f.place = (variant = 'complete', folder = f.v6, file = 'libndi.so.6') => {
    const to = path.join(folder, file);
    fs.copyFileSync(fakeNDI(variant), to);
    return to;
  };
  return f;
}

// Returns the frames the stand-in was given: ns (monotonic), w, h, fourcc, rate ("N/D"),
// stride, timecode, first (the first pixel's four bytes in hex), crc, aspect, format.
export function ndiFrames(file) {
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((l) => {
    const [ns, w, h, fourcc, rate, stride, timecode, first, crc, aspect, format] = l.split(' ');
    return { ns: BigInt(ns), w: +w, h: +h, fourcc, rate, stride: +stride, timecode, first, crc, aspect: +aspect, format: +format };
  });
}

// Returns the lines of the stand-in's source log ("create <name> …", "destroy <source>").
export function ndiCalls(file) {
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
}
