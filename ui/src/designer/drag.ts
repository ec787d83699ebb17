// What a drag on the stage does to a layer: a move with its snapping, and a resize.

import type { DesignDoc, DesignLayer } from "./types";

export interface Guide { axis: "x" | "y"; at: number }

/** How near, in design px, a moved layer snaps at zoom z. */
export function snapReach(z: number): number {
  return Math.max(1.5, 6 / z);
}

/** The centres a layer snaps to across the canvas: its middle, or on a whole venue each ribbon section's. */
function xTargets(doc: DesignDoc, w: number): { x: number; guide: number }[] {
  if (doc.canvas === "tile") return [{ x: Math.round((doc.w - w) / 2), guide: doc.w / 2 }];
  let wx = 0;
  return doc.ribbons.map((r) => {
    const mid = (wx + r.w / 2) % doc.w;
    wx += r.w + (r.gap ?? 0);
    return { x: Math.round(mid - w / 2), guide: mid };
  });
}

/**
 * The place a layer of box w × h moved to (x, y) takes: snapped (unless free) to a centre across
 * and to the middle, top or bottom, with the guides to show.
 */
export function snapMove(doc: DesignDoc, x: number, y: number, w: number, h: number, z: number, free: boolean): { x: number; y: number; guides: Guide[] } {
  const guides: Guide[] = [];
  if (free) return { x, y, guides };
  const reach = snapReach(z);
  for (const t of xTargets(doc, w)) {
    if (Math.abs(x - t.x) <= reach) {
      x = t.x;
      guides.push({ axis: "x", at: t.guide });
      break;
    }
  }
  const H = doc.h;
  for (const [to, guide] of [[Math.round((H - h) / 2), H / 2], [0, 0], [H - h, H]]) {
    if (Math.abs(y - to) <= reach) {
      y = to;
      guides.push({ axis: "y", at: guide });
      break;
    }
  }
  return { x, y, guides };
}

/** The factors a resize by (dx, dy) in the layer's own axes gives a box w0 × h0. */
export function resizeFactors(w0: number, h0: number, dx: number, dy: number): [fx: number, fy: number] {
  return [Math.max(0.02, (w0 + dx) / w0), Math.max(0.02, (h0 + dy) / h0)];
}

/** Sizes the layer from its starting copy by the factors; Shift keeps a shape's shape. */
export function resizeLayer(layer: DesignLayer, start: DesignLayer, fx: number, fy: number, shift: boolean): void {
  if (layer.type === "text") {
    layer.size = Math.max(4, Math.round((start.size ?? 44) * fx));
    return;
  }
  let [kx, ky] = [fx, fy];
  if (layer.type === "image" || layer.type === "video") ky = layer.keep === false ? fy : fx;
  else if (layer.type === "shape" && shift) ky = fx;
  else if (layer.type === "paint") return;
  layer.w = Math.max(2, Math.round(start.w * kx));
  layer.h = Math.max(2, Math.round(start.h * ky));
}
