// Animated designer frames in Chromium, inside the real program's page: a 1280 × 80 tile with
// eight layers under 2D animations and four effects over it, against the same frames with the
// animations and effects taken off. The sides alternate within one page run, each first in turn.
import { withPage } from '../tests/e2e/browser.mjs';
import { designerBundle } from '../tests/e2e/lib/designer.mjs';
import { withApp } from '../tests/e2e/lib/inpage.mjs';

const rounds = 7;
const anims = [
  [{ type: 'pulse', dur: 0 }], [{ type: 'slidein', dur: 30, dir: 'left' }], [{ type: 'glow', dur: 0 }], [{ type: 'beatpulse', dur: 0 }],
];

function animated() {
  const layers = [];
  for (let i = 0; i < 8; i++) {
    const x = 20 + i * 155;
    const look = i % 2 === 0
      ? { type: 'text', text: `SPONSOR ${i}`, font: 'DejaVu Sans', size: 26, x, y: 24, bold: true, shadow: { on: true } }
      : { type: 'shape', shape: 'star', x, y: 10, w: 60, h: 60, fill: { type: 'solid', color: '#ffd600' } };
    layers.push({ ...look, anims: anims[i % 4] });
  }
  const fx = [{ type: 'sweep' }, { type: 'beatflash' }, { type: 'levelmeter', amount: 40 }, { type: 'scan' }];
  return { w: 1280, h: 80, bg: '#0a1f44', loop: 30, layers, fx };
}

function still() {
  const d = animated();
  return { ...d, fx: [], layers: d.layers.map((l) => ({ ...l, anims: [] })) };
}

function stats(ratios) {
  const s = [...ratios].sort((a, b) => a - b);
  return `min ${s[0].toFixed(2)} / median ${s[s.length >> 1].toFixed(2)} / max ${s[s.length - 1].toFixed(2)}`;
}

// Runs in the page: each side paints its frames (strips repainted, tile frame drawn) in turn.
function measure({ designs, rounds }) {
  const sides = designs.map((stored) => {
    const doc = lsd.normalizeDoc(stored);
    const strips = new lsd.LayerStrips();
    strips.paint(doc, 0);
    const [, tile] = lsd.newPicture(1280, 80);
    return (i) => {
      const t = (i % 1500) / 50;
      strips.paint(doc, t);
      lsd.drawTileFrame(tile, doc, strips, 0, 0, t);
      tile.getImageData(0, 0, 1, 1);
    };
  });
  const time = (fn, reps, from) => {
    const t0 = performance.now();
    for (let i = 0; i < reps; i++) fn(from + i);
    return (performance.now() - t0) / reps;
  };
  const reps = 200;
  sides.forEach((fn) => time(fn, 20, 0));
  const ratios = [];
  for (let r = 0; r < rounds; r++) {
    const [ours, plain] = r % 2
      ? (() => { const p = time(sides[1], reps, r * reps); return [time(sides[0], reps, r * reps), p]; })()
      : [time(sides[0], reps, r * reps), time(sides[1], reps, r * reps)];
    ratios.push(ours / plain);
  }
  return ratios;
}

await withApp(({ browser, page: url }) => withPage(browser, 'designer motion bench', async (page) => {
  await page.goto(url);
  await page.addScriptTag({ content: await designerBundle() });
  const ratios = await page.evaluate(measure, { designs: [animated(), still()], rounds });
  console.log(`designer animated frame, 1280 × 80, 8 animated layers and 4 effects ÷ the same without them: ${stats(ratios)} (goal: at most 1.5)`);
}));
