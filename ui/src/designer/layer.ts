// A layer's common keys: normalisation, and the tests drawing makes of them.

import { animTypes } from "./animtypes";
import { blendKeys } from "./blend";
import { kinds } from "./layers/kinds";
import type { Adjust, Crop, DesignLayer, LayerType, Transform } from "./types";
import { bool, clamp, finite, isObj, num, obj, oneOf, overDefaults, str, type Obj } from "./values";

export const tfDefaults: Transform = {
  rot: 0, sx: 100, sy: 100, link: true, skx: 0, sky: 0, flipH: false, flipV: false, tiltX: 0, tiltY: 0, depth: 50,
};
export const adjDefaults: Adjust = {
  bright: 0, contrast: 0, sat: 0, hue: 0, warm: 0, blur: 0, sharp: 0, invert: false, tintMode: "off", tint: "#ffffff", tintAmt: 100,
};
export const cropDefaults: Crop = { l: 0, r: 0, t: 0, b: 0 };

const layerTypes: LayerType[] = ["text", "image", "video", "shape", "paint"];

/** A new layer id: "L" and up to 8 random base-36 characters. */
export function newLayerId(): string {
  return "L" + Math.random().toString(36).slice(2, 10);
}

function normalizeTf(v: unknown): Transform {
  const tf = overDefaults(v, tfDefaults);
  tf.sx = clamp(tf.sx, 1, 1000);
  tf.sy = clamp(tf.sy, 1, 1000);
  tf.skx = clamp(tf.skx, -80, 80);
  tf.sky = clamp(tf.sky, -80, 80);
  return tf;
}

function normalizeAdj(v: unknown): Adjust {
  const adj = overDefaults(v, adjDefaults);
  adj.tintMode = oneOf(adj.tintMode, ["off", "solid", "tone"] as const, "off");
  return adj;
}

/** Returns the stored layer normalised; designH is the design's height (null outside a design). */
export function normalizeLayer(v: unknown, designH: number | null = null): DesignLayer {
  const s: Obj = obj(v);
  const type = oneOf(s.type, layerTypes, "text");
  const h = num(s.h, 0);
  const layer = {
    ...s,
    id: typeof s.id === "string" ? s.id : newLayerId(),
    type,
    x: Math.round(num(s.x, 0)),
    y: Math.round(num(s.y, 0)),
    w: num(s.w, 0),
    h,
    opacity: finite(s.opacity) && s.opacity >= 0 && s.opacity <= 100 ? s.opacity : 100,
    blend: oneOf(s.blend, blendKeys, "normal"),
    anims: (Array.isArray(s.anims) ? s.anims : []).filter((a) => isObj(a) && animTypes.includes(a.type as string)),
  } as DesignLayer;
  if (s.name !== undefined) layer.name = str(s.name, "");
  if (s.hidden !== undefined) layer.hidden = bool(s.hidden, false);
  if (s.lock !== undefined) layer.lock = bool(s.lock, false);

  const rep = obj(s.rep);
  const repMode = oneOf(rep.mode, ["off", "gap", "even"] as const, "off");
  const defaultGap = Math.round((type === "text" ? num(s.size, 44) : h) / 2);
  layer.rep = repMode === "off" && rep.mode !== "off"
    ? { mode: "off", gap: defaultGap, n: 0 }
    : { mode: repMode, gap: num(rep.gap, defaultGap), n: clamp(Math.round(num(rep.n, 0)), 0, 2000) };

  const scroll = obj(s.scroll);
  if (scroll.mode === "still" || scroll.mode === "own") {
    layer.scroll = {
      mode: scroll.mode,
      dir: oneOf(scroll.dir, ["left", "right"] as const, "left"),
      moves: clamp(Math.round(num(scroll.moves, 1)), 1, 500),
    };
  } else delete layer.scroll;

  if (s.tf !== undefined) layer.tf = normalizeTf(s.tf);
  if (s.adj !== undefined) layer.adj = normalizeAdj(s.adj);
  if (s.crop !== undefined && (type === "image" || type === "video")) layer.crop = overDefaults(s.crop, cropDefaults);
  else delete layer.crop;
  if (type !== "text") delete layer.center;

  kinds[type].normalize(layer, s, designH);
  return layer;
}

/** Turned, scaled, skewed or flipped. */
export function isTransformed(l: DesignLayer): boolean {
  const tf = l.tf;
  return !!tf && (tf.rot !== 0 || tf.sx !== 100 || tf.sy !== 100 || tf.skx !== 0 || tf.sky !== 0 || tf.flipH || tf.flipV);
}

/** Tilted in 3D: a tilt that is not a whole number of half turns. */
export function isTilted(l: DesignLayer, extraX = 0, extraY = 0): boolean {
  const x = (l.tf?.tiltX ?? 0) + extraX;
  const y = (l.tf?.tiltY ?? 0) + extraY;
  return x % 180 !== 0 || y % 180 !== 0;
}

export function isAdjusted(l: DesignLayer): boolean {
  const a = l.adj;
  return !!a && (a.bright !== 0 || a.contrast !== 0 || a.sat !== 0 || a.hue !== 0 || a.warm !== 0 || a.blur > 0
    || a.sharp > 0 || a.invert || (a.tintMode !== "off" && a.tintAmt > 0));
}

/** Adjusted, tilted, or a picture with its shadow on: its picture is worked on after drawing. */
export function needsEffects(l: DesignLayer): boolean {
  return isAdjusted(l) || isTilted(l) || (l.type !== "text" && l.type !== "shape" && l.shadow.on);
}
