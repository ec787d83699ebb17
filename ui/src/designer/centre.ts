// Text layers marked to be centred are centred once, on the next drawing.

import { layerBox } from "./raster";
import type { DesignDoc } from "./types";

export function centreMarked(doc: DesignDoc): void {
  for (const l of doc.layers) {
    if (l.type !== "text" || !l.center) continue;
    const b = layerBox(l);
    l.x = Math.round((doc.w - b.w) / 2);
    l.y = Math.round((doc.h - b.h) / 2);
    l.center = false;
  }
}
