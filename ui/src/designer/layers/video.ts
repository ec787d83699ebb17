// Video layers: the clip's settings, and the placeholder drawn until its frames can be shown.

import type { DesignLayer } from "../types";
import { bool, num, numIn, obj, oneOf, overDefaults, str } from "../values";
import { pictureShadow } from "./image";
import type { LayerKind } from "./kind";

export const video: LayerKind = {
  normalize(layer, s, designH) {
    layer.path = str(s.path, "");
    layer.vw = num(s.vw, 0);
    layer.vh = num(s.vh, 0);
    layer.fps = num(s.fps, 0);
    layer.codec = str(s.codec, "");
    layer.trimIn = numIn(s.trimIn, 0, 100000, 0);
    layer.trimOut = numIn(s.trimOut, 0, 100000, 0);
    layer.speed = numIn(s.speed, 10, 400, 100);
    layer.at = numIn(s.at, -3600, 3600, 0);
    layer.dur = numIn(s.dur, 0, 1000000, 0);
    layer.after = oneOf(s.after, ["loop", "hold", "hide"] as const, "loop");
    layer.fit = bool(s.fit, false);
    layer.alpha = bool(s.alpha, false);
    layer.keep = bool(s.keep, true);
    if (!(layer.w > 0 && layer.h > 0)) {
      layer.h = designH ?? 80;
      const aspect = layer.vw > 0 && layer.vh > 0 ? layer.vw / layer.vh : 16 / 9;
      layer.w = Math.round(layer.h * aspect);
    }
    layer.shadow = overDefaults(obj(s.shadow), pictureShadow);
  },

  draw(ctx, layer) {
    drawPlaceholder(ctx, layer, false);
  },
};

/** The box in grey (red in error) with "▶ " (or "⚠ ") and the layer's name. */
export function drawPlaceholder(ctx: CanvasRenderingContext2D, layer: DesignLayer, failed: boolean): void {
  const { x, y, w, h } = layer;
  ctx.save();
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
  ctx.fillStyle = failed ? "rgba(120,20,20,.75)" : "rgba(40,40,40,.75)";
  ctx.fillRect(x, y, w, h);
  ctx.strokeStyle = "rgba(255,255,255,.5)";
  ctx.lineWidth = 1;
  ctx.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
  const size = Math.min(28, Math.max(8, 0.3 * h));
  ctx.font = `${size}px sans-serif`;
  ctx.fillStyle = "#ffffff";
  ctx.textBaseline = "middle";
  ctx.fillText((failed ? "⚠ " : "▶ ") + (layer.name || "Video"), x + 0.4 * size, y + h / 2);
  ctx.restore();
}
