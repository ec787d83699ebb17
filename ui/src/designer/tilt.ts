// The 3D tilt of a layer's picture: turned about its centre and seen in perspective.

export interface Pixels { data: Uint8ClampedArray; w: number; h: number }
/** A tilted picture and where its top left lies from the source's top left. */
export interface Tilted { data: Uint8ClampedArray<ArrayBuffer>; w: number; h: number; ox: number; oy: number }

// An angle folded into −90..90 degrees.
function fold(deg: number): number {
  let a = ((deg % 180) + 180) % 180;
  if (a > 90) a -= 180;
  return a;
}

const limits = { w: 8192, h: 4400, area: 24_000_000 };

/**
 * Returns the picture tilted by tiltX and tiltY degrees with perspective depth 0..100, or null
 * when the result would be too large (the picture then stays untilted).
 */
export function tiltPixels(src: Pixels, tiltX: number, tiltY: number, depth: number): Tilted | null {
  const ax = (fold(tiltX) * Math.PI) / 180;
  const ay = (fold(tiltY) * Math.PI) / 180;
  const [cx, sx, cy, sy] = [Math.cos(ax), Math.sin(ax), Math.cos(ay), Math.sin(ay)];
  // X' = a·X + b·Y, Y' = c·X + d·Y, Z = e·X + f·Y.
  const [a, b, c, d, e, f] = [cy, 0, sx * sy, cx, -cx * sy, sx];
  const [hw, hh] = [src.w / 2, src.h / 2];
  const corners: [number, number][] = [[-hw, -hh], [hw, -hh], [hw, hh], [-hw, hh]];
  const zmax = Math.max(...corners.map(([X, Y]) => -(e * X + f * Y)));
  for (const V of [4, 1.5]) {
    let F = depth > 0 ? (Math.max(src.w, src.h) * 0.6) / (depth / 100) : Infinity;
    if (zmax > 0) F = Math.max(F, (zmax * V) / (V - 1));
    const mapped = corners.map(([X, Y]) => {
      const s = 1 + (e * X + f * Y) / F;
      return [(a * X + b * Y) / s, (c * X + d * Y) / s];
    });
    // Rounding noise (cos 60° is not quite a half) must not add a column.
    const lo = (i: number) => Math.floor(Math.min(...mapped.map((p) => p[i])) + 1e-9) - 1;
    const hi = (i: number) => Math.ceil(Math.max(...mapped.map((p) => p[i])) - 1e-9) + 1;
    const [x0, y0] = [lo(0), lo(1)];
    const [w, h] = [hi(0) - x0, hi(1) - y0];
    if (w > limits.w || h > limits.h || w * h > limits.area) continue;
    if (w - 2 < 2 || h - 2 < 2) return { data: new Uint8ClampedArray(0), w: 0, h: 0, ox: hw + x0, oy: hh + y0 };
    return { ...warp(src, [a, b, c, d, e / F, f / F], x0, y0, w, h), ox: hw + x0, oy: hh + y0 };
  }
  return null;
}

// Samples every result pixel through the inverse of the projective map
// (u, v) = (aX + bY, cX + dY) / (1 + pX + qY), with bilinear weights times the source alpha.
function warp(src: Pixels, [a, b, c, d, p, q]: number[], x0: number, y0: number, w: number, h: number): Omit<Tilted, "ox" | "oy"> {
  // The map's matrix is [[a, b, 0], [c, d, 0], [p, q, 1]]; its inverse by cofactors.
  const det = a * d - b * c;
  const inv = [d, -b, 0, -c, a, 0, c * q - d * p, b * p - a * q, det];
  const out = new Uint8ClampedArray(w * h * 4);
  const s = src.data;
  const [sw, sh, hw, hh] = [src.w, src.h, src.w / 2, src.h / 2];
  for (let j = 0; j < h; j++) {
    const v = y0 + j + 0.5;
    for (let i = 0; i < w; i++) {
      const u = x0 + i + 0.5;
      const z = inv[6] * u + inv[7] * v + inv[8];
      // Behind the viewer: the point's depth factor 1 + pX + qY is det / z.
      if (z * det <= 0) continue;
      const X = (inv[0] * u + inv[1] * v) / z + hw - 0.5;
      const Y = (inv[3] * u + inv[4] * v) / z + hh - 0.5;
      if (X < -0.5 || Y < -0.5 || X > sw - 0.5 || Y > sh - 0.5) continue;
      const fx = Math.floor(X);
      const fy = Math.floor(Y);
      const tx = X - fx;
      const ty = Y - fy;
      let wsum = 0;
      let r = 0;
      let g = 0;
      let bl = 0;
      for (let k = 0; k < 4; k++) {
        const xx = fx + (k & 1);
        const yy = fy + (k >> 1);
        if (xx < 0 || yy < 0 || xx >= sw || yy >= sh) continue;
        const o = (yy * sw + xx) * 4;
        const wt = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty) * s[o + 3];
        wsum += wt;
        r += wt * s[o];
        g += wt * s[o + 1];
        bl += wt * s[o + 2];
      }
      if (wsum <= 0) continue;
      const o = (j * w + i) * 4;
      out[o] = r / wsum;
      out[o + 1] = g / wsum;
      out[o + 2] = bl / wsum;
      out[o + 3] = wsum;
    }
  }
  return { data: out, w, h };
}
