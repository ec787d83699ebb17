// Fills (`fillSpec`): one colour, a linear or radial gradient, or none; their normalisation
// and their painting over a box.

import type { FillSpec, FillStop } from "./types";
import { colour, finite, isColour, isObj, obj, oneOf } from "./values";

const fillTypes = ["solid", "linear", "radial", "none"] as const;

/** Returns the fill normalised, with def as the colour when its own isn't six hex digits. */
export function normalizeFill(v: unknown, def = "#ffffff"): FillSpec {
  const f = obj(v);
  const color = colour(f.color, colour(def, "#ffffff"));
  const given = Array.isArray(f.stops) ? f.stops : [];
  let stops: FillStop[];
  if (given.length < 2) {
    stops = [{ p: 0, c: color }, { p: 1, c: "#1f6feb" }];
  } else {
    stops = given.filter((s) => isObj(s) && isColour(s.c)).map((s) => {
      const { p, c } = s as { p: unknown; c: string };
      return { p: finite(p) ? Math.min(1, Math.max(0, p)) : 0, c };
    });
    if (stops.length < 2) stops = [{ p: 0, c: color }, { p: 1, c: "#000000" }];
  }
  return { type: oneOf(f.type, fillTypes, "solid"), color, stops, angle: finite(f.angle) ? f.angle : 0 };
}

/** Returns the stops sorted by position. */
export function sortedStops(fill: FillSpec): FillStop[] {
  return [...fill.stops].sort((a, b) => a.p - b.p);
}

/** The colour a solid edge uses for a fill: its own when solid, else its first stop's. */
export function fillColour(fill: FillSpec | undefined, fallback: string): string {
  if (!fill) return fallback;
  if (fill.type === "solid") return fill.color;
  return fill.stops[0]?.c ?? fallback;
}

type Ctx = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function addStops(g: CanvasGradient, fill: FillSpec): CanvasGradient {
  for (const s of sortedStops(fill)) g.addColorStop(s.p, s.c);
  return g;
}

/**
 * Paints the fill over the box (x, y, w, h), within the surface's current clip. A linear
 * gradient runs along its angle through the box centre, a radial one from the centre to the
 * inscribed ellipse.
 */
export function paintFill(ctx: Ctx, fill: FillSpec, x: number, y: number, w: number, h: number): void {
  if (fill.type === "none") return;
  ctx.save();
  if (fill.type === "solid") {
    ctx.fillStyle = fill.color;
    ctx.fillRect(x, y, w, h);
  } else if (fill.type === "radial") {
    // An ellipse is a unit circle scaled to the box.
    ctx.translate(x + w / 2, y + h / 2);
    ctx.scale(Math.max(w, 1e-6) / 2, Math.max(h, 1e-6) / 2);
    ctx.fillStyle = addStops(ctx.createRadialGradient(0, 0, 0, 0, 0, 1), fill);
    ctx.fillRect(-1, -1, 2, 2);
  } else {
    const a = (fill.angle * Math.PI) / 180;
    const [dx, dy] = [Math.cos(a), Math.sin(a)];
    const half = Math.abs(w * dx) / 2 + Math.abs(h * dy) / 2;
    const [cx, cy] = [x + w / 2, y + h / 2];
    ctx.fillStyle = addStops(ctx.createLinearGradient(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half), fill);
    ctx.fillRect(x, y, w, h);
  }
  ctx.restore();
}
