// Cropping a logo or video so what is left of the picture stays where it was.

import { cropDefaults } from "./layer";
import type { Crop, DesignLayer } from "./types";

const opposite: Record<keyof Crop, keyof Crop> = { l: "r", r: "l", t: "b", b: "t" };

/** Sets one side's crop (%), keeping the uncropped picture in place. */
export function setCropSide(layer: DesignLayer, side: keyof Crop, value: number): void {
  const c = { ...(layer.crop ?? cropDefaults) };
  const fullW = layer.w / (1 - (c.l + c.r) / 100);
  const fullH = layer.h / (1 - (c.t + c.b) / 100);
  const next = Math.max(0, Math.min(95 - c[opposite[side]], Math.round(value)));
  const [oldL, oldT] = [c.l, c.t];
  c[side] = next;
  layer.w = Math.max(1, Math.round(fullW * (1 - (c.l + c.r) / 100)));
  layer.h = Math.max(1, Math.round(fullH * (1 - (c.t + c.b) / 100)));
  layer.x = Math.round(layer.x + (fullW * (c.l - oldL)) / 100);
  layer.y = Math.round(layer.y + (fullH * (c.t - oldT)) / 100);
  layer.crop = c;
}

/** Puts every side back to 0 the same way, then removes the crop. */
export function resetCrop(layer: DesignLayer): void {
  for (const side of ["l", "r", "t", "b"] as const) setCropSide(layer, side, 0);
  delete layer.crop;
}

/** The crop's summary: each cropped side and its share. */
export function cropSummary(c: Crop | undefined): string {
  if (!c) return "";
  const names: [keyof Crop, string][] = [["l", "left"], ["r", "right"], ["t", "top"], ["b", "bottom"]];
  return names.filter(([k]) => c[k] > 0).map(([k, n]) => `${n} ${c[k]}%`).join(", ");
}
