// Logos: a picture drawn into its box, optionally cropped.

import { pictureOf } from "../pictures";
import type { Ctx } from "../surface";
import type { DesignLayer } from "../types";
import { obj, overDefaults, str } from "../values";
import { useShadow, type LayerKind } from "./kind";

export const pictureShadow = { on: false, color: "#000000", blur: 6, x: 3, y: 3 };

/** A picture's source: only a data URL of a picture, since any other address fetches outside content. */
export function pictureSrc(v: unknown): string {
  const src = str(v, "");
  return src.startsWith("data:image/") ? src : "";
}

/** The source rectangle a crop keeps of a picture of natural size W × H. */
export function cropRect(layer: DesignLayer, W: number, H: number): [number, number, number, number] {
  const c = layer.crop ?? { l: 0, r: 0, t: 0, b: 0 };
  return [
    (W * c.l) / 100, (H * c.t) / 100,
    W * Math.max(0.01, 1 - (c.l + c.r) / 100), H * Math.max(0.01, 1 - (c.t + c.b) / 100),
  ];
}

/** Draws a decoded picture (or video frame) into the layer's box, cropped, smoothed. */
export function drawPicture(ctx: Ctx, layer: DesignLayer, pic: CanvasImageSource, W: number, H: number, withShadow: boolean): void {
  ctx.save();
  useShadow(ctx, layer, withShadow);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(pic, ...cropRect(layer, W, H), layer.x, layer.y, layer.w, layer.h);
  ctx.restore();
}

export const image: LayerKind = {
  normalize(layer, s) {
    layer.src = pictureSrc(s.src);
    if (typeof s.keep === "boolean") layer.keep = s.keep;
    else {
      layer.keep = s.lock !== false;
      layer.lock = false;
    }
    layer.shadow = overDefaults(obj(s.shadow), pictureShadow);
  },

  draw(ctx, layer, withShadow) {
    const pic = pictureOf(layer.src ?? "");
    if (pic) drawPicture(ctx, layer, pic, pic.naturalWidth, pic.naturalHeight, withShadow);
  },
};
