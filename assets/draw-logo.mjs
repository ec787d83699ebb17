// Draws the Lumastrider word mark (assets/logo.png): three slanted light bars striding
// forward and the name in slanted stroke letters, white and cyan on transparency.
// Run: node assets/draw-logo.mjs. The PNG is committed; the build embeds it.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const W = 1080, H = 150, SS = 4;  // picture size and supersampling per axis
const slant = 0.18;               // letters lean forward by this much of their height
const stroke = 8;                 // half the stroke width

// Letters as polylines on a 60 × 100 cell, y down; [advance, ...polylines].
const letters = {
  L: [56, [[0, 0], [0, 100], [50, 100]]],
  U: [66, [[0, 0], [0, 82], [12, 100], [44, 100], [56, 82], [56, 0]]],
  M: [76, [[0, 100], [0, 0], [33, 62], [66, 0], [66, 100]]],
  A: [70, [[0, 100], [30, 0], [60, 100]], [[13, 64], [47, 64]]],
  S: [64, [[56, 10], [44, 0], [12, 0], [0, 12], [0, 38], [12, 50], [44, 50], [56, 62], [56, 88], [44, 100], [12, 100], [0, 90]]],
  T: [64, [[0, 0], [60, 0]], [[30, 0], [30, 100]]],
  R: [66, [[0, 100], [0, 0], [42, 0], [56, 13], [56, 39], [42, 52], [0, 52]], [[30, 52], [58, 100]]],
  I: [22, [[0, 0], [0, 100]]],
  D: [66, [[0, 0], [0, 100], [34, 100], [56, 78], [56, 22], [34, 0], [0, 0]]],
  E: [60, [[52, 0], [0, 0], [0, 100], [52, 100]], [[0, 50], [42, 50]]],
};

const segments = [];
let pen = 200;
const top = 25;
for (const ch of 'LUMASTRIDER') {
  const [advance, ...lines] = letters[ch];
  for (const line of lines) {
    const pts = line.map(([x, y]) => [pen + x + (100 - y) * slant, top + y]);
    for (let i = 1; i < pts.length; i++) segments.push([...pts[i - 1], ...pts[i]]);
  }
  pen += advance + 16;
}

// The stride: three parallelograms leaning like the letters, growing brighter.
const bars = [0, 1, 2].map((i) => {
  const x = 20 + i * 52, w = 34;
  return { poly: [[x + 100 * slant, top], [x + w + 100 * slant, top], [x + w, top + 100], [x, top + 100]],
    colour: [[20, 110, 200], [40, 170, 235], [120, 225, 255]][i] };
});

function segDist2(px, py, [x0, y0, x1, y1]) {
  const dx = x1 - x0, dy = y1 - y0;
  const t = Math.max(0, Math.min(1, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy || 1)));
  const ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
  return ex * ex + ey * ey;
}

function inside(px, py, poly) {
  let odd = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i], [xj, yj] = poly[j];
    if ((yi > py) !== (yj > py) && px < ((xj - xi) * (py - yi)) / (yj - yi) + xi) odd = !odd;
  }
  return odd;
}

const rgba = Buffer.alloc(W * H * 4);
for (let y = 0; y < H; y++) {
  for (let x = 0; x < W; x++) {
    let r = 0, g = 0, b = 0, hits = 0;
    for (let sy = 0; sy < SS; sy++) {
      for (let sx = 0; sx < SS; sx++) {
        const px = x + (sx + 0.5) / SS, py = y + (sy + 0.5) / SS;
        let c = null;
        if (px > 190) {
          for (const s of segments) if (segDist2(px, py, s) <= stroke * stroke) { c = [240, 246, 255]; break; }
        } else {
          for (const bar of bars) if (inside(px, py, bar.poly)) { c = bar.colour; break; }
        }
        if (c) { r += c[0]; g += c[1]; b += c[2]; hits++; }
      }
    }
    const i = (y * W + x) * 4;
    if (hits) {
      rgba[i] = Math.round(r / hits); rgba[i + 1] = Math.round(g / hits); rgba[i + 2] = Math.round(b / hits);
      rgba[i + 3] = Math.round((255 * hits) / (SS * SS));
    }
  }
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(W, 0);
ihdr.writeUInt32BE(H, 4);
ihdr.set([8, 6, 0, 0, 0], 8);  // 8-bit RGBA
const raw = Buffer.alloc(H * (W * 4 + 1));
for (let y = 0; y < H; y++) rgba.copy(raw, y * (W * 4 + 1) + 1, y * W * 4, (y + 1) * W * 4);
const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
  chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
const here = path.dirname(fileURLToPath(import.meta.url));
fs.writeFileSync(path.join(here, 'logo.png'), png);
