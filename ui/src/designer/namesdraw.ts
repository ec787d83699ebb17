// Drawing the names strip on a page surface: each name in the style layer's look on its
// baseline, the rest of the tile between them.

import { drawLayer } from "./draw";
import { itemsInRange, type NamesMeasure, type NamesStrip } from "./namesstrip";
import { layerBox } from "./raster";
import type { Ctx } from "./surface";
import { textLayout } from "./textlayout";

export const namesMeasure: NamesMeasure = {
  nameWidth: (style, name) => textLayout({ ...style, text: name }).width,
  ascent: (style) => textLayout(style).ascent,
  box: layerBox,
};

/** Draws the strip between picture columns from..to at the offset, at moment t of the tile's animations. */
export function drawNamesStrip(ctx: Ctx, strip: NamesStrip, offset: number, from: number, to: number, H: number, loop: boolean, t: number): void {
  const { style, sep } = strip;
  if (!style) return;
  for (const { item, q } of itemsInRange(strip, offset, from, to, H, loop)) {
    const x = q + strip.gap / 2;
    if (item.name !== null) {
      const layer = { ...style, text: item.name, center: false, x };
      layer.y = strip.baseline - textLayout(layer).ascent;
      drawLayer(ctx, layer, t);
    } else if (sep) {
      for (const l of sep.layers) if (!l.hidden) drawLayer(ctx, { ...l, x: l.x + x - sep.x0 }, t);
    }
  }
}
