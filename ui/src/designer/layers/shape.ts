// Shape layers: eleven outlines in the layer's box with a fill, an edge line and a shadow.

import { fillColour, normalizeFill, paintFill } from "../fill";
import type { Ctx } from "../surface";
import type { DesignLayer } from "../types";
import { clamp, finite, obj, oneOf, overDefaults } from "../values";
import { useShadow, type LayerKind } from "./kind";

export const shapes: [key: string, label: string][] = [
  ["rect", "Rectangle"], ["ellipse", "Ellipse"], ["triangle", "Triangle"], ["diamond", "Diamond"],
  ["star", "Star"], ["polygon", "Polygon"], ["arrow", "Arrow"], ["chevron", "Chevron"],
  ["slant", "Slanted bar"], ["line", "Line"], ["ring", "Ring"],
];
const shapeKeys = shapes.map(([key]) => key);

export const shapeStroke = { on: false, color: "#000000", width: 2, dash: "solid" };
export const shapeShadow = { on: false, color: "#000000", blur: 4, x: 2, y: 2 };

type Point = [u: number, v: number];

// Points on a circle of the box from the top, clockwise; every odd one on the inner radius.
function radial(count: number, inner: number | null): Point[] {
  return Array.from({ length: count }, (_, m) => {
    const a = ((-90 + (m * 360) / count) * Math.PI) / 180;
    const r = inner !== null && m % 2 === 1 ? inner : 1;
    return [0.5 + (Math.cos(a) * r) / 2, 0.5 + (Math.sin(a) * r) / 2];
  });
}

/** The corners of a polygonal shape as fractions of its box, or null for the curved ones. */
export function shapePoints(layer: Pick<DesignLayer, "shape" | "w" | "h" | "points" | "inner">): Point[] | null {
  const n = clamp(Math.round(finite(layer.points) ? layer.points : 5), 3, 64);
  const ratio = layer.h / Math.max(layer.w, 1e-9);
  switch (layer.shape) {
    case "triangle": return [[0.5, 0], [1, 1], [0, 1]];
    case "diamond": return [[0.5, 0], [1, 0.5], [0.5, 1], [0, 0.5]];
    case "star": return radial(2 * n, clamp(finite(layer.inner) ? layer.inner : 45, 5, 95) / 100);
    case "polygon": return radial(n, null);
    case "arrow": {
      const a = Math.min(0.6, 0.6 * ratio);
      return [[0, 0.35], [1 - a, 0.35], [1 - a, 0], [1, 0.5], [1 - a, 1], [1 - a, 0.65], [0, 0.65]];
    }
    case "chevron": {
      const d = Math.min(0.45, 0.5 * ratio);
      return [[0, 0], [1 - d, 0], [1, 0.5], [1 - d, 1], [0, 1], [d, 0.5]];
    }
    case "slant": {
      const d = Math.min(0.45, 0.5 * ratio);
      return [[d, 0], [1, 0], [1 - d, 1], [0, 1]];
    }
    default: return null;
  }
}

/** A ring's thickness as a share of its radii. */
export function ringThickness(inner: number | undefined): number {
  return Math.max(1, inner || 25) / 100;
}

/** The outline of a shape other than a line, at its box. */
export function shapePath(layer: DesignLayer): Path2D {
  const { x, y, w, h } = layer;
  const path = new Path2D();
  const points = shapePoints(layer);
  if (points) {
    points.forEach(([u, v], i) => (i === 0 ? path.moveTo(x + u * w, y + v * h) : path.lineTo(x + u * w, y + v * h)));
    path.closePath();
  } else if (layer.shape === "ellipse" || layer.shape === "ring") {
    path.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
    if (layer.shape === "ring") {
      const k = 1 - ringThickness(layer.inner);
      path.moveTo(x + w / 2 + (w / 2) * k, y + h / 2);
      path.ellipse(x + w / 2, y + h / 2, (w / 2) * k, (h / 2) * k, 0, 0, 2 * Math.PI);
    }
  } else {
    const r = Math.min(Math.max(0, layer.radius ?? 0), w / 2, h / 2);
    if (r > 0) path.roundRect(x, y, w, h, r);
    else path.rect(x, y, w, h);
  }
  return path;
}

function dashOf(dash: string, w: number): number[] {
  return dash === "dashed" ? [3 * w, 2 * w] : dash === "dotted" ? [0.01, 2 * w] : [];
}

export const shape: LayerKind = {
  normalize(layer, s) {
    layer.shape = oneOf(s.shape, shapeKeys, "rect");
    layer.fill = normalizeFill(s.fill, "#ffffff");
    layer.stroke = overDefaults(obj(s.stroke), shapeStroke);
    layer.shadow = overDefaults(obj(s.shadow), shapeShadow);
  },

  margin(layer) {
    return layer.stroke?.on ? layer.stroke.width : 0;
  },

  draw(ctx, layer, withShadow) {
    const stroke = layer.stroke ?? shapeStroke;
    ctx.save();
    ctx.lineJoin = "round";
    ctx.lineCap = "round";
    if (layer.shape === "line") {
      const { x, y, w, h } = layer;
      const width = Math.max(1, stroke.width || 4);
      useShadow(ctx, layer, withShadow);
      ctx.lineWidth = width;
      ctx.setLineDash(dashOf(stroke.dash, width));
      ctx.strokeStyle = fillColour(layer.fill, "#ffffff");
      ctx.beginPath();
      if (layer.flip) {
        ctx.moveTo(x, y + h);
        ctx.lineTo(x + w, y);
      } else {
        ctx.moveTo(x, y);
        ctx.lineTo(x + w, y + h);
      }
      ctx.stroke();
      ctx.restore();
      return;
    }
    const path = shapePath(layer);
    if (withShadow && layer.shadow.on) drawShadowOnly(ctx, layer, path);
    ctx.save();
    ctx.clip(path, "evenodd");
    paintFill(ctx, layer.fill!, layer.x, layer.y, layer.w, layer.h);
    ctx.restore();
    if (stroke.on && stroke.width > 0) {
      ctx.lineWidth = stroke.width;
      ctx.strokeStyle = stroke.color;
      ctx.setLineDash(dashOf(stroke.dash, stroke.width));
      ctx.stroke(path);
    }
    ctx.restore();
  },
};

// The shadow of the shape alone: the shape is filled with its shadow while only the area
// outside it may be painted, so whatever lies beneath the shape shows through an empty fill.
function drawShadowOnly(ctx: Ctx, layer: DesignLayer, path: Path2D): void {
  const s = layer.shadow;
  const reach = 2 * s.blur + Math.abs(s.x) + Math.abs(s.y) + 4;
  const outside = new Path2D();
  outside.rect(layer.x - reach, layer.y - reach, layer.w + 2 * reach, layer.h + 2 * reach);
  outside.addPath(path);
  ctx.save();
  ctx.clip(outside, "evenodd");
  useShadow(ctx, layer, true);
  ctx.fillStyle = "#000000";
  ctx.fill(path, "evenodd");
  ctx.restore();
}
