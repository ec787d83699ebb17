// An animated build in Chromium against the real program: the whole build (frames painted and
// read back while the last batch is posted) against painting with readback alone and against
// posting the same frames alone, at 1280 × 80 and 8192 × 80. The three sides alternate within
// one page run, each first in turn.
import path from 'node:path';
import * as esbuild from 'esbuild';

import { withPage } from '../tests/e2e/browser.mjs';
import { root } from '../tests/e2e/lib/app.mjs';
import { openWithDesign } from '../tests/e2e/lib/designer.mjs';
import { withApp } from '../tests/e2e/lib/inpage.mjs';

const rounds = 5;
const seconds = 2;

function design(w) {
  const layers = [];
  for (let x = 0; x < w; x += 640) {
    layers.push({ type: 'shape', shape: 'star', x, y: 8, w: 64, h: 64, anims: [{ type: 'pulse' }], fill: { type: 'solid', color: '#ffd600' } });
    layers.push({ type: 'text', text: 'GO', font: 'DejaVu Sans', size: 36, x: x + 70, y: 20, shadow: { on: true } });
  }
  return { name: `Bench ${w}`, w, h: 80, bg: '#0a1f44', loop: seconds, layers };
}

function stats(v) {
  const s = [...v].sort((a, b) => a - b);
  return `min ${s[0].toFixed(2)} / median ${s[s.length >> 1].toFixed(2)} / max ${s[s.length - 1].toFixed(2)}`;
}

// Runs in the page: each round times the build, the paint alone and the post alone, in turn.
async function measure({ docs, rounds }) {
  const out = {};
  for (const raw of docs) {
    const doc = lsb.normalizeDoc(raw);
    const { w: W, h: H } = doc;
    const frames = Math.round(doc.loop * 50);
    const strips = new lsb.LayerStrips();
    const [, ctx] = lsb.newPicture(W, H, true);
    const paint = (x) => {
      strips.paint(doc, x / 50, { frame: x, frames });
      lsb.drawTileFrame(ctx, doc, strips, 0, 0, x / 50);
      return ctx.getImageData(0, 0, W, H).data;
    };
    const still = paint(0);
    const open = { name: doc.name, folder: '', design: '', file: `bench_${W}`, w: W, h: H, fps: 50, frames, music: null };
    const run = (p) => ({ paint: p, progress: () => {}, stopped: () => false });
    const sides = {
      build: () => lsb.streamBuild(open, run(paint)),
      paint: async () => { for (let x = 0; x < frames; x++) paint(x); },
      post: () => lsb.streamBuild(open, run(() => still)),
    };
    const ms = { build: [], paint: [], post: [] };
    const order = Object.keys(sides);
    for (let r = 0; r < rounds; r++) {
      for (let k = 0; k < order.length; k++) {
        const name = order[(r + k) % order.length];
        const t0 = performance.now();
        await sides[name]();
        ms[name].push(performance.now() - t0);
      }
    }
    out[W] = ms;
  }
  return out;
}

const bundle = (await esbuild.build({
  stdin: {
    contents: ['compose', 'doc', 'stream', 'surface'].map((m) => `export * from './${m}';`).join('\n'),
    resolveDir: path.join(root, 'ui', 'src', 'designer'),
    loader: 'ts',
  },
  bundle: true, write: false, format: 'iife', globalName: 'lsb', target: 'es2022', logLevel: 'warning',
})).outputFiles[0].text;

await withApp(({ browser, page: url }) => withPage(browser, 'design build bench', async (page) => {
  page.setDefaultTimeout(600000);
  await openWithDesign(page, url, { w: 1280, h: 80, layers: [] });
  await page.addScriptTag({ content: bundle });
  const r = await page.evaluate(measure, { docs: [design(1280), design(8192)], rounds });
  for (const [W, ms] of Object.entries(r)) {
    const ratio = ms.build.map((b, i) => b / Math.max(ms.paint[i], ms.post[i]));
    console.log(`designer animated build ${W} × 80, ${seconds * 50} frames, ÷ the slower of painting alone and posting alone: ${stats(ratio)} (goal: at most 1.25)`);
    console.log(`  build ${stats(ms.build)} ms · paint alone ${stats(ms.paint)} ms · post alone ${stats(ms.post)} ms`);
  }
}));
