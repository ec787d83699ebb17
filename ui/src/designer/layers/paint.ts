// Painted layers: a surface of the layer's size per layer, filled from its "src".

import { pictureOf } from "../pictures";
import { newPicture } from "../surface";
import { obj, overDefaults } from "../values";
import { pictureShadow, pictureSrc } from "./image";
import { useShadow, type LayerKind } from "./kind";

interface PaintSurface { src: string; w: number; h: number; canvas: HTMLCanvasElement; filled: boolean }

const surfaces = new Map<string, PaintSurface>();

/** Returns the layer's paint surface, made again when its picture or size changed. */
export function paintSurface(id: string, src: string, w: number, h: number): HTMLCanvasElement {
  let s = surfaces.get(id);
  if (!s || s.src !== src || s.w !== w || s.h !== h) {
    s = { src, w, h, canvas: newPicture(w, h)[0], filled: src === "" };
    surfaces.set(id, s);
  }
  if (!s.filled) {
    const pic = pictureOf(src);
    if (pic) {
      s.canvas.getContext("2d")!.drawImage(pic, 0, 0);
      s.filled = true;
    }
  }
  return s.canvas;
}

/** Marks the surface as holding src already, after a stroke painted it directly. */
export function keepPaintSurface(id: string, src: string): void {
  const s = surfaces.get(id);
  if (s) s.src = src;
}

export const paint: LayerKind = {
  normalize(layer, s) {
    layer.src = pictureSrc(s.src);
    layer.shadow = overDefaults(obj(s.shadow), pictureShadow);
  },

  draw(ctx, layer, withShadow) {
    const canvas = paintSurface(layer.id, layer.src ?? "", Math.max(1, Math.round(layer.w)), Math.max(1, Math.round(layer.h)));
    ctx.save();
    useShadow(ctx, layer, withShadow);
    ctx.drawImage(canvas, layer.x, layer.y);
    ctx.restore();
  },
};
