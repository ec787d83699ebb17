// Where a layer's copies go along the canvas, and how far beyond its box its drawing reaches.

import type { AnimState } from "./anim";
import type { DesignLayer } from "./types";

/** The left edges of the layer's copies on a canvas W wide; w is the layer's box width. */
export function layerCopies(layer: DesignLayer, w: number, W: number, wholeVenue: boolean): number[] {
  const { rep, x } = layer;
  let at: number[];
  if (rep.mode === "even" && rep.n > 1) {
    at = Array.from({ length: rep.n }, (_, i) => Math.round(x + (i * W) / rep.n));
  } else if (rep.mode === "gap") {
    const step = Math.max(1, w + Math.max(0, Math.round(rep.gap)));
    if (rep.n > 0) at = Array.from({ length: Math.min(rep.n, 2000) }, (_, i) => x + i * step);
    else {
      at = [];
      for (let p = x - Math.ceil((x + w) / step) * step; p < W && at.length < 4000; p += step) at.push(p);
    }
  } else at = [x];
  if (!wholeVenue) return at;
  // A run's repeat wraps, so a copy over either end shows at the other too.
  const wrapped: number[] = [];
  for (const p of at) {
    wrapped.push(p);
    if (p + w > W) wrapped.push(p - W);
    if (p < 0) wrapped.push(p + W);
  }
  return wrapped;
}

/** How far the picture's corners pass the box sideways under the matrix (a, b, c, d about the centre). */
function sideways(w: number, h: number, m: { a: number; b: number; c: number; d: number }): number {
  const xs = [[-w / 2, -h / 2], [w / 2, -h / 2], [w / 2, h / 2], [-w / 2, h / 2]].map(([x, y]) => m.a * x + m.c * y);
  return Math.max(0, Math.max(...xs) - w / 2, -Math.min(...xs) - w / 2);
}

/**
 * How far a copy's drawing may reach past its box, so copies just outside a span are still drawn.
 * m is the layer's matrix (when transformed), st its animation state (when it has animations).
 */
export function layerReach(layer: DesignLayer, w: number, h: number, H: number, st: AnimState | null,
  m: { a: number; b: number; c: number; d: number } | null, tilted: boolean): number {
  let r = 2 * H;
  if (st && layer.anims.length) {
    r += Math.abs(st.dx) + w * Math.max(0, Math.max(st.sx, st.sy) - 1) + (st.rot !== 0 ? w : 0)
      + (st.tx !== 0 || st.ty !== 0 ? 2 * Math.max(w, H) : 0) + 2 * st.glow;
  }
  if (m) r += sideways(w, h, m);
  if (tilted) r += 2 * Math.max(w, h) * Math.max(1, Math.abs(layer.tf?.sx ?? 100) / 100, Math.abs(layer.tf?.sy ?? 100) / 100);
  return r;
}
