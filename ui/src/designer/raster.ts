// Layer pictures (`layerRaster`): a layer drawn once into its own picture, with its
// adjustments, tilt and shadow worked in, and kept in the `rasterCache` while its look holds.

import { applyMatrix, boxBlur, colourMatrix, sharpen } from "./adjust";
import { isAdjusted, isTilted, needsEffects } from "./layer";
import { kinds } from "./layers/kinds";
import { newPicture, type Ctx } from "./surface";
import { textLayout } from "./textlayout";
import { tiltPixels } from "./tilt";
import type { DesignLayer } from "./types";

export interface LayerRaster { canvas: HTMLCanvasElement; ox: number; oy: number }

const limits = { entries: 400, pixels: 60_000_000 };
const cache = new Map<string, LayerRaster>();
let cachedPixels = 0;
const videoPictures = new Map<string, { key: string; raster: LayerRaster | null }>();

const notInKey = new Set(["x", "y", "center", "rep", "scroll", "hidden", "lock", "name", "anims", "opacity", "blend"]);

type Box = { x: number; y: number; w: number; h: number };

// What was worked out of each layer's look (its key, a text's size) since the document last changed.
let looks = new WeakMap<DesignLayer, { key?: string; w?: number; h?: number }>();

function lookOf(layer: DesignLayer): { key?: string; w?: number; h?: number } {
  let m = looks.get(layer);
  if (!m) looks.set(layer, (m = {}));
  return m;
}

/** Forgets what was worked out of the layers; every change of the document or its fonts calls it. */
export function forgetLooks(): void {
  looks = new WeakMap();
}

/** The key of a layer's look: what it is drawn from, without where and how it is placed. */
export function rasterKey(layer: DesignLayer, frame = -1): string {
  if (layer.type === "video") return lookKey(layer, frame);
  const m = lookOf(layer);
  return (m.key ??= lookKey(layer, frame));
}

function lookKey(layer: DesignLayer, frame: number): string {
  // A shallow copy stringified without a replacer keeps the engine's fast path: this runs for
  // every layer of every painted frame.
  const look: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(layer)) if (!notInKey.has(k)) look[k] = v;
  const tf = layer.tf;
  if (tf) look.tf = isTilted(layer) ? { tiltX: tf.tiltX, tiltY: tf.tiltY, depth: tf.depth } : undefined;
  // Megabyte data URLs stand in by their length and tail.
  if (typeof layer.src === "string") look.src = `${layer.src.length}:${layer.src.slice(-48)}`;
  return JSON.stringify(look) + (layer.type === "video" ? `#${frame}` : "");
}

/** The layer's box: a text's from its layout, every other's its own. */
export function layerBox(layer: DesignLayer): Box {
  if (layer.type === "text") {
    const m = lookOf(layer);
    if (m.w === undefined || m.h === undefined) {
      const t = textLayout(layer);
      [m.w, m.h] = [t.width, t.height];
    }
    return { x: layer.x, y: layer.y, w: m.w, h: m.h };
  }
  return { x: layer.x, y: layer.y, w: layer.w, h: layer.h };
}

/** The margin a layer's picture keeps round its box. */
export function rasterMargin(layer: DesignLayer): number {
  const effects = needsEffects(layer);
  const s = layer.shadow;
  let sum = s.on && !effects ? s.blur * 2 + Math.max(Math.abs(s.x), Math.abs(s.y)) : 0;
  sum += kinds[layer.type].margin?.(layer) ?? 0;
  if (effects && isAdjusted(layer)) sum += Math.ceil((layer.adj!.blur ?? 0) * 3) + (layer.adj!.sharp > 0 ? 3 : 0);
  return Math.ceil(sum + 4);
}

// Blur with the picture first shrunk k times, so wide blurs cost what narrow ones do.
function blurPicture(canvas: HTMLCanvasElement, ctx: Ctx, b: number): void {
  const k = Math.max(1, Math.floor(b / 3));
  const [sw, sh] = [Math.max(1, Math.round(canvas.width / k)), Math.max(1, Math.round(canvas.height / k))];
  const [small, s] = newPicture(sw, sh, true);
  s.imageSmoothingQuality = "high";
  s.drawImage(canvas, 0, 0, sw, sh);
  const img = s.getImageData(0, 0, sw, sh);
  boxBlur(img.data, sw, sh, Math.max(1, Math.round(b / k)));
  s.putImageData(img, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(small, 0, 0, canvas.width, canvas.height);
}

function adjust(canvas: HTMLCanvasElement, ctx: Ctx, layer: DesignLayer): void {
  const adj = layer.adj!;
  const m = colourMatrix(adj);
  if (m) {
    const img = ctx.getImageData(0, 0, canvas.width, canvas.height);
    applyMatrix(img.data, m);
    ctx.putImageData(img, 0, 0);
  }
  if (adj.blur >= 0.5) blurPicture(canvas, ctx, adj.blur);
  if (adj.sharp > 0) {
    const img = ctx.getImageData(0, 0, canvas.width, canvas.height);
    sharpen(img.data, canvas.width, canvas.height, (adj.sharp / 100) * 2);
    ctx.putImageData(img, 0, 0);
  }
}

function tilt(r: LayerRaster, layer: DesignLayer): LayerRaster {
  const tf = layer.tf!;
  const ctx = r.canvas.getContext("2d", { willReadFrequently: true })!;
  const src = ctx.getImageData(0, 0, r.canvas.width, r.canvas.height);
  const out = tiltPixels({ data: src.data, w: src.width, h: src.height }, tf.tiltX, tf.tiltY, tf.depth);
  if (!out) return r;
  const [canvas, c] = newPicture(out.w, out.h);
  if (out.w > 0) c.putImageData(new ImageData(out.data, out.w, out.h), 0, 0);
  return { canvas, ox: r.ox + out.ox, oy: r.oy + out.oy };
}

function withShadow(r: LayerRaster, layer: DesignLayer): LayerRaster {
  const s = layer.shadow;
  const pad = Math.ceil(s.blur * 2 + Math.max(Math.abs(s.x), Math.abs(s.y))) + 2;
  const [canvas, c] = newPicture(r.canvas.width + 2 * pad, r.canvas.height + 2 * pad);
  c.shadowColor = s.color;
  c.shadowBlur = s.blur;
  c.shadowOffsetX = s.x;
  c.shadowOffsetY = s.y;
  c.drawImage(r.canvas, pad, pad);
  return { canvas, ox: r.ox - pad, oy: r.oy - pad };
}

/** Draws the layer into a new picture; null when it would be too large to hold. */
function rasterise(layer: DesignLayer): LayerRaster | null {
  const box = layerBox(layer);
  const m = rasterMargin(layer);
  const [w, h] = [Math.ceil(box.w) + 2 * m, Math.ceil(box.h) + 2 * m];
  if (w > 8192 || h > 2200 || w * h > 16_000_000) return null;
  const effects = needsEffects(layer);
  const [canvas, ctx] = newPicture(w, h, effects);
  ctx.translate(m - layer.x, m - layer.y);
  kinds[layer.type].draw(ctx, layer, !effects);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  let r: LayerRaster = { canvas, ox: -m, oy: -m };
  if (!effects) return r;
  if (isAdjusted(layer)) adjust(canvas, ctx, layer);
  if (isTilted(layer)) r = tilt(r, layer);
  if (layer.shadow.on) r = withShadow(r, layer);
  return r;
}

function area(r: LayerRaster): number {
  return r.canvas.width * r.canvas.height;
}

/** Returns the layer's picture, from the cache when its look is unchanged. */
export function layerRaster(layer: DesignLayer, frame = -1): LayerRaster | null {
  const key = rasterKey(layer, frame);
  if (layer.type === "video") {
    const kept = videoPictures.get(layer.id);
    if (kept?.key === key) return kept.raster;
    const raster = rasterise(layer);
    videoPictures.set(layer.id, { key, raster });
    return raster;
  }
  const hit = cache.get(key);
  if (hit) {
    cache.delete(key);
    cache.set(key, hit);
    return hit;
  }
  const r = rasterise(layer);
  if (!r) return null;
  cache.set(key, r);
  cachedPixels += area(r);
  for (const [oldKey, old] of cache) {
    if (cache.size <= 1 || (cache.size <= limits.entries && cachedPixels <= limits.pixels)) break;
    cache.delete(oldKey);
    cachedPixels -= area(old);
  }
  return r;
}

/** Drops every layer picture (a font or picture arrived, the design was replaced, after painting). */
export function dropPictures(): void {
  forgetLooks();
  cache.clear();
  cachedPixels = 0;
  videoPictures.clear();
}
