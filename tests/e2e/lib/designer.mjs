// The designer's drawing modules bundled on their own, for browser tests and benchmarks that
// compare its ways of drawing inside the page (each bundle keeps its own picture caches).
import path from 'node:path';
import * as esbuild from 'esbuild';

import { root } from './app.mjs';

let bundled;

// Returns a script that puts the drawing modules on window.lsd.
export async function designerBundle() {
  bundled ??= esbuild.build({
    stdin: {
      contents: ['compose', 'doc', 'fonts', 'raster', 'scroll', 'surface', 'tilt'].map((m) => `export * from './${m}';`).join('\n'),
      resolveDir: path.join(root, 'ui', 'src', 'designer'),
      loader: 'ts',
    },
    bundle: true, write: false, format: 'iife', globalName: 'lsd', target: 'es2022', logLevel: 'warning',
  }).then((r) => r.outputFiles[0].text);
  return bundled;
}

// Opens the page with the design stored as the page's own before it loads.
export async function openWithDesign(page, url, design) {
  if (design !== undefined) {
    await page.addInitScript((text) => {
      if (!sessionStorage.getItem('seeded')) {
        localStorage.setItem('mosaicor.design', text);
        sessionStorage.setItem('seeded', '1');
      }
    }, JSON.stringify(design));
  }
  await page.addInitScript(() => localStorage.setItem('mosaicor.mode', '"design"'));
  await page.goto(url);
  await page.locator('#dBuild').waitFor();
}
