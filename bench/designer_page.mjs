// The designer's drawing in Chromium, inside the real program's page: repainting fixed designs
// from cached pictures against a bare drawImage copy of their strips, one 1280 × 80 preview
// frame against the 20 ms a frame at 50 fps may take, and the tilt warp against a plain copy of
// the same pixels. The sides alternate within one page run, each first in turn.
import { withPage } from '../tests/e2e/browser.mjs';
import { designerBundle, openWithDesign } from '../tests/e2e/lib/designer.mjs';
import { withApp } from '../tests/e2e/lib/inpage.mjs';
import { makePNG } from '../tests/e2e/lib/png.mjs';

const rounds = 7;
const logo = `data:image/png;base64,${makePNG(120, 60, (x, y) => [x * 2, y * 4, 160, 255]).toString('base64')}`;

// 20 layers over a 1280 px tile: texts with shadows and outlines, shapes, logos.
function busyTile() {
  const layers = [];
  for (let i = 0; i < 20; i++) {
    const x = i * 62;
    if (i % 3 === 0) layers.push({ type: 'text', text: `SPONSOR ${i}`, font: 'DejaVu Sans', size: 30, x, y: 20, bold: true, shadow: { on: true }, outline: { on: i % 2 === 0, width: 2 } });
    else if (i % 3 === 1) layers.push({ type: 'shape', shape: ['star', 'ellipse', 'arrow', 'ring'][i % 4], x, y: 8, w: 70, h: 64, fill: { type: 'linear', angle: 30, stops: [{ p: 0, c: '#ffd600' }, { p: 1, c: '#ff2fd0' }] }, stroke: { on: true, width: 3 } });
    else layers.push({ type: 'image', src: logo, x, y: 10, w: 120, h: 60, opacity: 80 });
  }
  return { w: 1280, h: 80, bg: '#0a1f44', bgMode: 'v', bg2: '#000000', layers };
}

function longRun() {
  const layers = [];
  for (let x = 0; x < 13408; x += 700) layers.push({ type: 'text', text: 'LUMASTRIDER', font: 'DejaVu Sans', size: 44, x, y: 14, shadow: { on: true } });
  return { canvas: 'ribbons', w: 13408, h: 80, bg: '#002244', ribbons: [{ w: 13408, h: 80 }], layers };
}

function stats(ratios) {
  const s = [...ratios].sort((a, b) => a - b);
  return `min ${s[0].toFixed(2)} / median ${s[s.length >> 1].toFixed(2)} / max ${s[s.length - 1].toFixed(2)}`;
}

// Runs in the page: times both sides of each comparison, alternating, and returns their ratios.
function measure({ designs, rounds }) {
  const flush = (ctx) => ctx.getImageData(0, 0, 1, 1);
  const time = (fn, reps) => {
    const t0 = performance.now();
    for (let i = 0; i < reps; i++) fn(i);
    return (performance.now() - t0) / reps;
  };
  // Each side runs for about 50 ms a round, so the small copies are not lost in timer noise.
  const repsFor = (fn) => {
    const once = time(fn, 5);
    return Math.max(5, Math.ceil(50 / Math.max(once, 0.001)));
  };
  const alternate = (ours, plain) => {
    const [ro, rp] = [repsFor(ours), repsFor(plain)];
    const ratios = [];
    const msOurs = [];
    for (let r = 0; r < rounds; r++) {
      const [a, b] = r % 2 ? [time(plain, rp), time(ours, ro)] : [time(ours, ro), time(plain, rp)];
      const [o, p] = r % 2 ? [b, a] : [a, b];
      ratios.push(o / p);
      msOurs.push(o);
    }
    return { ratios, msOurs };
  };
  const out = {};
  for (const [name, stored] of Object.entries(designs)) {
    const doc = lsd.normalizeDoc(stored);
    const strips = new lsd.LayerStrips();
    strips.paint(doc, 0); // the pictures are made once, then every repaint uses them
    const [, target] = lsd.newPicture(doc.w, doc.h);
    const ownCtx = strips.strips.map((s) => s.getContext('2d'));
    out[name] = alternate(
      () => { strips.paint(doc, 0); ownCtx.forEach(flush); },
      () => { strips.strips.forEach((s, i) => target.drawImage(s, i * 8192, 0)); flush(target); });
  }
  // The floor the engine sets: the tile's background and layer pictures drawn bare, one call each.
  {
    const doc = lsd.normalizeDoc(designs.tile);
    const strips = new lsd.LayerStrips();
    strips.paint(doc, 0);
    const ctx = strips.strips[0].getContext('2d');
    const pictures = doc.layers.map((l) => [lsd.layerRaster(l), l]);
    out.bare = alternate(
      () => { strips.paint(doc, 0); flush(ctx); },
      () => {
        ctx.fillRect(0, 0, 1280, 80);
        for (const [r, l] of pictures) ctx.drawImage(r.canvas, l.x + r.ox, l.y + r.oy);
        flush(ctx);
      });
  }
  // One frame of an animated 1280 × 80 preview: the strips repainted, the tile frame drawn and
  // copied along a 1366 px true-size strip.
  const doc = lsd.normalizeDoc(designs.tile);
  const strips = new lsd.LayerStrips();
  strips.paint(doc, 0);
  const [tile, t] = lsd.newPicture(1280, 80);
  const [, strip] = lsd.newPicture(1366, 80);
  const frame = (i) => {
    strips.paint(doc, i / 50);
    lsd.drawTileFrame(t, doc, strips, (i * 3) % 1280, 0, i / 50);
    for (let x = 0; x < 1366; x += 1280) strip.drawImage(tile, x, 0);
    flush(strip);
  };
  const frameMs = [];
  for (let r = 0; r < rounds; r++) frameMs.push(time(frame, repsFor(frame)));
  out.frameMs = frameMs;
  // The tilt warp of a 600 × 80 picture against a plain copy of its pixels.
  const src = { data: new Uint8ClampedArray(600 * 80 * 4).fill(200), w: 600, h: 80 };
  out.tilt = alternate(() => lsd.tiltPixels(src, 20, 35, 60), () => new Uint8ClampedArray(src.data));
  return out;
}

// The section's own preview of the 20-layer tile, scrolling with one layer held still, so every
// frame repaints the strips: how many frames it shows in 3 s.
async function previewRate(page, url) {
  const tile = busyTile();
  tile.layers[0].scroll = { mode: 'still' };
  await openWithDesign(page, url, { ...tile, mode: 'scrolling', moves: 3, loop: 30 });
  return page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    new MutationObserver(() => frames++).observe(document.querySelector('#dTimeText'), { childList: true, characterData: true, subtree: true });
    setTimeout(() => resolve(frames / 3), 3000);
  }));
}

await withApp(({ browser, page: url }) => withPage(browser, 'designer bench', async (page) => {
  const rate = await previewRate(page, url);
  await page.goto(url);
  await page.addScriptTag({ content: await designerBundle() });
  const r = await page.evaluate(measure, { designs: { tile: busyTile(), run: longRun() }, rounds });
  console.log(`designer repaint, 1280 × 80 with 20 layers ÷ drawImage of its strips: ${stats(r.tile.ratios)} (goal: at most 3)`);
  console.log(`designer repaint, 1280 × 80 with 20 layers ÷ the same pictures drawn bare, one call each: ${stats(r.bare.ratios)}`);
  console.log(`designer repaint, 13408 × 80 ÷ drawImage of its strips: ${stats(r.run.ratios)} (goal: at most 3)`);
  const fps = r.frameMs.map((ms) => 1000 / ms);
  console.log(`designer animated preview frame, 1280 × 80: ${stats(r.frameMs)} ms, so ${stats(fps)} frames a second (goal: at least 50)`);
  console.log(`designer section preview of the 20-layer tile, repainted every frame: ${rate.toFixed(1)} frames a second (goal: at least 50)`);
  console.log(`designer tilt warp 600 × 80 ÷ plain typed-array copy: ${stats(r.tilt.ratios)}`);
}));
