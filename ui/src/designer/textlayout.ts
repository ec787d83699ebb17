// The layout of a text layer, measured with its font and cached.

import { fontString } from "./fonts";
import { newPicture, type Ctx } from "./surface";
import type { DesignLayer } from "./types";

export interface TextLayout {
  lines: string[];
  lineWidths: number[];
  ascent: number;
  descent: number;
  /** How far the widest-reaching line starts left of its origin. */
  left: number;
  width: number;
  gap: number;
  height: number;
  underPos: number;
  underThick: number;
}

/** Whether the engine spaces letters itself. */
export const engineSpacing = typeof CanvasRenderingContext2D !== "undefined" && "letterSpacing" in CanvasRenderingContext2D.prototype;

const cache = new Map<string, TextLayout>();
let measurer: Ctx | null = null;

/** Sets the surface's font and letter spacing for the layer. */
export function useFont(ctx: Ctx, layer: DesignLayer): void {
  ctx.font = fontString(layer);
  if (engineSpacing) ctx.letterSpacing = `${layer.spacing ?? 0}px`;
}

/** Returns the width of a line drawn with the spacing s (none after the last character). */
export function lineWidth(ctx: Ctx, line: string, s: number): number {
  if (engineSpacing || s === 0) return ctx.measureText(line).width - (engineSpacing ? s : 0);
  const chars = [...line];
  return chars.reduce((sum, c) => sum + ctx.measureText(c).width, 0) + s * (chars.length - 1);
}

/** Forgets every layout (a font finished loading). */
export function dropLayouts(): void {
  cache.clear();
}

export function textLayout(layer: DesignLayer): TextLayout {
  const size = layer.size ?? 44;
  const lh = layer.lh ?? 120;
  const spacing = layer.spacing ?? 0;
  const key = JSON.stringify([fontString(layer), layer.text ?? "", spacing, lh, !!layer.underline]);
  const hit = cache.get(key);
  if (hit) return hit;
  measurer ??= newPicture(1, 1)[1];
  const ctx = measurer;
  useFont(ctx, layer);
  const lines = (layer.text ?? "").split(/\r\n|\r|\n/);
  const metrics = lines.map((line) => ctx.measureText(line === "" ? " " : line));
  const lineWidths = lines.map((line) => Math.max(1, Math.ceil(lineWidth(ctx, line === "" ? " " : line, spacing))));
  const gap = Math.round((size * lh) / 100);
  const first = metrics[0].actualBoundingBoxAscent;
  const last = metrics[metrics.length - 1].actualBoundingBoxDescent;
  const ascent = Math.ceil(Number.isFinite(first) ? first : size * 0.75);
  let descent = Math.ceil(Number.isFinite(last) ? last : 0);
  const left = Math.max(...metrics.map((m) => Math.ceil(Number.isFinite(m.actualBoundingBoxLeft) ? m.actualBoundingBoxLeft : 0)));
  const underPos = Math.max(1, Math.round(size * 0.1));
  const underThick = Math.max(1, Math.round(size / 14));
  if (layer.underline) descent = Math.max(descent, underPos + underThick);
  const layout: TextLayout = {
    lines, lineWidths, ascent, descent, left,
    width: Math.max(1, left + Math.max(...lineWidths)),
    gap,
    height: Math.max(1, ascent + gap * (lines.length - 1) + descent),
    underPos, underThick,
  };
  if (cache.size > 2000) cache.clear();
  cache.set(key, layout);
  return layout;
}
