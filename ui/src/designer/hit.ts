// Which layer is under a point of the canvas, and where a layer's box lies on the stage.

import { layerCopies } from "./copies";
import { layerMatrix } from "./draw";
import { isTransformed } from "./layer";
import { layerBox } from "./raster";
import type { DesignDoc, DesignLayer } from "./types";

/** The point (x, y) in the layer's own box, through the inverse of its matrix when it is transformed. */
export function intoLayer(layer: DesignLayer, x: number, y: number): [number, number] {
  if (!isTransformed(layer)) return [x, y];
  const p = layerMatrix(layer, null).inverse().transformPoint(new DOMPoint(x, y));
  return [p.x, p.y];
}

/** Whether the point falls in the layer's box at any of its copies. */
export function layerContains(doc: DesignDoc, layer: DesignLayer, x: number, y: number): boolean {
  const b = layerBox(layer);
  for (const u of layerCopies(layer, b.w, doc.w, doc.canvas === "ribbons")) {
    const [px, py] = intoLayer(layer, x - (u - layer.x), y);
    if (px >= b.x && px <= b.x + b.w && py >= b.y && py <= b.y + b.h) return true;
  }
  return false;
}

/** The top-most visible layer at the point, −1 when none. */
export function hitLayer(doc: DesignDoc, x: number, y: number): number {
  for (let i = doc.layers.length - 1; i >= 0; i--) {
    const l = doc.layers[i];
    if (!l.hidden && layerContains(doc, l, x, y)) return i;
  }
  return -1;
}

/** The corners of the layer's box on the canvas (transformed when it is), top-left first, clockwise. */
export function boxCorners(layer: DesignLayer): [number, number][] {
  const b = layerBox(layer);
  const corners: [number, number][] = [[b.x, b.y], [b.x + b.w, b.y], [b.x + b.w, b.y + b.h], [b.x, b.y + b.h]];
  if (!isTransformed(layer)) return corners;
  const m = layerMatrix(layer, null);
  return corners.map(([x, y]) => {
    const p = m.transformPoint(new DOMPoint(x, y));
    return [p.x, p.y];
  });
}
