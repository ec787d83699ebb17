// A layer's picture as an animation shows it, glowing or scaled, kept per picture: blurring a
// shadow or resampling a picture on every frame costs far more than copying one made before.

import type { LayerRaster } from "./raster";
import { newPicture } from "./surface";

const kept = new WeakMap<HTMLCanvasElement, Map<string, LayerRaster>>();
const perPicture = 64;

function keptFor(r: LayerRaster, key: string, make: () => LayerRaster): LayerRaster {
  let pictures = kept.get(r.canvas);
  if (!pictures) kept.set(r.canvas, (pictures = new Map()));
  const found = pictures.get(key);
  if (found) return found;
  const out = make();
  if (pictures.size >= perPicture) pictures.clear();
  pictures.set(key, out);
  return out;
}

/** The picture glowing by about glow px (rounded) in the colour, with its offset from the layer. */
export function glowPicture(r: LayerRaster, glow: number, colour: string): LayerRaster {
  const blur = Math.max(1, Math.round(glow));
  return keptFor(r, `g${blur} ${colour}`, () => {
    const pad = 2 * blur;
    const [canvas, ctx] = newPicture(r.canvas.width + 2 * pad, r.canvas.height + 2 * pad);
    ctx.shadowColor = colour;
    ctx.shadowBlur = blur;
    ctx.drawImage(r.canvas, pad, pad);
    return { canvas, ox: r.ox - pad, oy: r.oy - pad };
  });
}

/** The picture resampled to whole-pixel sizes nearest sx and sy times its own (offsets unused). */
export function scaledPicture(r: LayerRaster, sx: number, sy: number): LayerRaster {
  const [w, h] = [Math.max(1, Math.round(r.canvas.width * sx)), Math.max(1, Math.round(r.canvas.height * sy))];
  return keptFor(r, `s${w}x${h}`, () => {
    const [canvas, ctx] = newPicture(w, h);
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(r.canvas, 0, 0, w, h);
    return { canvas, ox: 0, oy: 0 };
  });
}
