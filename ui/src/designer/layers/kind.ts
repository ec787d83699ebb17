// What each kind of layer provides: its normalisation and the drawing of its own pixels.

import type { Ctx } from "../surface";
import type { DesignLayer } from "../types";
import type { Obj } from "../values";

export interface LayerKind {
  /** Sets the kind's own keys of the layer from the stored ones; h is the design's height. */
  normalize(layer: DesignLayer, stored: Obj, designH: number | null): void;
  /** Draws the layer's own pixels at its box, with its shadow when asked. */
  draw(ctx: Ctx, layer: DesignLayer, withShadow: boolean): void;
  /** The margin its drawing needs beyond its box (edge lines, outlines). */
  margin?(layer: DesignLayer): number;
}

/** Sets the surface's shadow to the layer's (or none). */
export function useShadow(ctx: Ctx, layer: DesignLayer, on: boolean): void {
  const s = layer.shadow;
  if (on && s.on) {
    ctx.shadowColor = s.color;
    ctx.shadowBlur = s.blur;
    ctx.shadowOffsetX = s.x;
    ctx.shadowOffsetY = s.y;
  } else {
    ctx.shadowColor = "transparent";
    ctx.shadowBlur = 0;
    ctx.shadowOffsetX = 0;
    ctx.shadowOffsetY = 0;
  }
}
