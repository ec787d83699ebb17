// The paint brush: its settings and the dabs a stroke lays.

import { getSetting, setSetting } from "../settings";
import { clamp, colour, num, obj, oneOf } from "./values";

export interface Brush { tool: "brush" | "erase" | "move"; color: string; size: number; soft: number }

const brushKey = "brush";

export function storedBrush(): Brush {
  const s = obj(getSetting<unknown>(brushKey, {}));
  return {
    tool: oneOf(s.tool, ["brush", "erase", "move"] as const, "brush"),
    color: colour(s.color, "#ffffff"),
    size: clamp(Math.round(num(s.size, 12)), 1, 400),
    soft: clamp(Math.round(num(s.soft, 30)), 0, 100),
  };
}

export function storeBrush(b: Brush): void {
  setSetting(brushKey, b);
}

/** The dab centres along a segment: every max(0.5, size/5) px, one dab for a click. */
export function dabPoints(x0: number, y0: number, x1: number, y1: number, size: number): [number, number][] {
  const step = Math.max(0.5, size / 5);
  const n = Math.floor(Math.hypot(x1 - x0, y1 - y0) / step);
  const out: [number, number][] = [];
  for (let i = 0; i <= n; i++) {
    const k = n === 0 ? 0 : (i * step) / Math.hypot(x1 - x0, y1 - y0);
    out.push([x0 + (x1 - x0) * k, y0 + (y1 - y0) * k]);
  }
  return out;
}

/** Lays one dab: a disc, soft towards its edge, or a hole with the rubber. */
export function dab(ctx: CanvasRenderingContext2D, x: number, y: number, b: Brush): void {
  const r = Math.max(0.5, b.size / 2);
  const s = b.soft / 100;
  ctx.globalCompositeOperation = b.tool === "erase" ? "destination-out" : "source-over";
  if (s > 0) {
    const g = ctx.createRadialGradient(x, y, r * (1 - s), x, y, r);
    g.addColorStop(0, b.color);
    g.addColorStop(1, b.color + "00");
    ctx.fillStyle = g;
  } else ctx.fillStyle = b.color;
  ctx.beginPath();
  ctx.arc(x, y, r, 0, 2 * Math.PI);
  ctx.fill();
  ctx.globalCompositeOperation = "source-over";
}
