// Picture adjustments on RGBA pixels: a 3 × 4 colour matrix, box blur and sharpen.

import type { Adjust } from "./types";

/** A colour matrix: rows R, G, B of [r, g, b, offset]. */
export type Matrix = number[];

const identity: Matrix = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0];
const luma = [0.2126, 0.7152, 0.0722];

// Returns a after b: the matrix that applies b, then a.
function compose(a: Matrix, b: Matrix): Matrix {
  const out = new Array<number>(12);
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 4; c++) {
      let v = c === 3 ? a[r * 4 + 3] : 0;
      for (let k = 0; k < 3; k++) v += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = v;
    }
  }
  return out;
}

function scaleAndOffset(f: [number, number, number], o: number): Matrix {
  return [f[0], 0, 0, o, 0, f[1], 0, o, 0, 0, f[2], o];
}

// Every output channel: d × itself + (1 − d) × the given weights of R, G and B.
function towards(d: number, weights: number[], offsets = [0, 0, 0]): Matrix {
  const m: Matrix = [];
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 3; c++) m.push((r === c ? d : 0) + weights[r * 3 + c]);
    m.push(offsets[r]);
  }
  return m;
}

function hueMatrix(deg: number): Matrix {
  const a = (deg * Math.PI) / 180;
  const [cos, sin] = [Math.cos(a), Math.sin(a)];
  return [
    0.213 + cos * 0.787 - sin * 0.213, 0.715 - cos * 0.715 - sin * 0.715, 0.072 - cos * 0.072 + sin * 0.928, 0,
    0.213 - cos * 0.213 + sin * 0.143, 0.715 + cos * 0.285 + sin * 0.14, 0.072 - cos * 0.072 - sin * 0.283, 0,
    0.213 - cos * 0.213 - sin * 0.787, 0.715 - cos * 0.715 + sin * 0.715, 0.072 + cos * 0.928 + sin * 0.072, 0,
  ];
}

function hexRgb(hex: string): [number, number, number] {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** The colour matrix of the adjustments, or null when it changes nothing. */
export function colourMatrix(adj: Adjust): Matrix | null {
  const steps: Matrix[] = [];
  if (adj.invert) steps.push(scaleAndOffset([-1, -1, -1], 255));
  if (adj.bright !== 0) {
    const f = Math.max(0, 1 + adj.bright / 100);
    steps.push(scaleAndOffset([f, f, f], 0));
  }
  if (adj.contrast !== 0) {
    const c = Math.max(-254, Math.min(254, adj.contrast * 2.54));
    const f = (259 * (c + 255)) / (255 * (259 - c));
    steps.push(scaleAndOffset([f, f, f], 128 * (1 - f)));
  }
  if (adj.sat !== 0) {
    const d = Math.max(0, 1 + adj.sat / 100);
    steps.push(towards(d, [0, 1, 2].flatMap(() => luma.map((w) => (1 - d) * w))));
  }
  if (adj.hue !== 0) steps.push(hueMatrix(adj.hue));
  if (adj.warm !== 0) {
    const d = adj.warm / 100;
    steps.push(scaleAndOffset([1 + 0.18 * d, 1 + 0.04 * d, 1 - 0.18 * d], 0));
  }
  if (adj.tintMode !== "off" && adj.tintAmt > 0) {
    const d = Math.min(100, adj.tintAmt) / 100;
    const T = hexRgb(adj.tint);
    if (adj.tintMode === "solid") steps.push(towards(1 - d, new Array(9).fill(0), T.map((t) => d * t)));
    else steps.push(towards(1 - d, T.flatMap((t) => luma.map((w) => (d * t * w) / 255))));
  }
  const m = steps.reduce((acc, step) => compose(step, acc), identity);
  return m.every((v, i) => Math.abs(v - identity[i]) < 1e-12) ? null : m;
}

/** Applies the matrix to the colour of every pixel that isn't fully transparent. */
export function applyMatrix(px: Uint8ClampedArray, m: Matrix): void {
  for (let i = 0; i < px.length; i += 4) {
    if (px[i + 3] === 0) continue;
    const [r, g, b] = [px[i], px[i + 1], px[i + 2]];
    px[i] = m[0] * r + m[1] * g + m[2] * b + m[3];
    px[i + 1] = m[4] * r + m[5] * g + m[6] * b + m[7];
    px[i + 2] = m[8] * r + m[9] * g + m[10] * b + m[11];
  }
}

function premultiplied(px: Uint8ClampedArray): Float32Array {
  const out = new Float32Array(px.length);
  for (let i = 0; i < px.length; i += 4) {
    const a = px[i + 3] / 255;
    out[i] = px[i] * a;
    out[i + 1] = px[i + 1] * a;
    out[i + 2] = px[i + 2] * a;
    out[i + 3] = px[i + 3];
  }
  return out;
}

function unpremultiply(v: Float32Array, px: Uint8ClampedArray): void {
  for (let i = 0; i < v.length; i += 4) {
    const a = Math.min(255, Math.max(0, v[i + 3]));
    px[i + 3] = a;
    const k = a > 0 ? 255 / a : 0;
    px[i] = v[i] * k;
    px[i + 1] = v[i + 1] * k;
    px[i + 2] = v[i + 2] * k;
  }
}

// One box pass of radius r along rows (step 4, count w per line, lines h apart by stride) from
// src into dst; the window always divides by 2r + 1, so edges fade into transparency.
function boxLine(src: Float32Array, dst: Float32Array, start: number, step: number, count: number, r: number): void {
  const norm = 1 / (2 * r + 1);
  for (let ch = 0; ch < 4; ch++) {
    let sum = 0;
    for (let i = 0; i <= r && i < count; i++) sum += src[start + i * step + ch];
    for (let i = 0; i < count; i++) {
      dst[start + i * step + ch] = sum * norm;
      const add = i + r + 1;
      const drop = i - r;
      if (add < count) sum += src[start + add * step + ch];
      if (drop >= 0) sum -= src[start + drop * step + ch];
    }
  }
}

// One horizontal then one vertical box pass over premultiplied values, in place.
function boxPass(v: Float32Array, tmp: Float32Array, w: number, h: number, r: number): void {
  for (let y = 0; y < h; y++) boxLine(v, tmp, y * w * 4, 4, w, r);
  for (let x = 0; x < w; x++) boxLine(tmp, v, x * 4, w * 4, h, r);
}

/** Blurs the pixels with three box passes of radius r on premultiplied values. */
export function boxBlur(px: Uint8ClampedArray, w: number, h: number, r: number): void {
  const v = premultiplied(px);
  const tmp = new Float32Array(v.length);
  for (let i = 0; i < 3; i++) boxPass(v, tmp, w, h, r);
  unpremultiply(v, px);
}

/** Sharpens by amount s: each premultiplied value moves away from its radius-1 box blur. */
export function sharpen(px: Uint8ClampedArray, w: number, h: number, s: number): void {
  const v = premultiplied(px);
  const blurred = v.slice();
  boxPass(blurred, new Float32Array(v.length), w, h, 1);
  for (let i = 0; i < v.length; i++) v[i] += (v[i] - blurred[i]) * s;
  for (let i = 0; i < v.length; i += 4) {
    // Colours can't exceed their alpha once premultiplied.
    const a = Math.min(255, Math.max(0, v[i + 3]));
    v[i + 3] = a;
    for (let c = 0; c < 3; c++) v[i + c] = Math.min(a, Math.max(0, v[i + c]));
  }
  unpremultiply(v, px);
}
