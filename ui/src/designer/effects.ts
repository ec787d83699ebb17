// Effects over the whole ribbon: each effect's plan painted over a finished picture.

import { fxPlan, type FxOp, type FxSection, type FxView } from "./fxplan";
import { newPicture, scratch, type Ctx } from "./surface";
import type { DesignDoc } from "./types";

export type { FxSection } from "./fxplan";

let noiseTile: HTMLCanvasElement | null = null;

// The grey static, made once per page.
function noise(): HTMLCanvasElement {
  if (noiseTile) return noiseTile;
  const [c, ctx] = newPicture(256, 256);
  const img = ctx.createImageData(256, 256);
  const bytes = new Uint8Array(256 * 256);
  crypto.getRandomValues(bytes);
  for (let i = 0; i < bytes.length; i++) {
    const o = i * 4;
    img.data[o] = img.data[o + 1] = img.data[o + 2] = bytes[i];
    img.data[o + 3] = 255;
  }
  ctx.putImageData(img, 0, 0);
  return (noiseTile = c);
}

function copyOf(ctx: Ctx, PW: number, PH: number): HTMLCanvasElement {
  const [c, p] = scratch(PW, PH);
  p.drawImage(ctx.canvas, 0, 0, PW, PH, 0, 0, PW, PH);
  return c;
}

// A copy of the picture multiplied by one colour.
function multiplied(src: HTMLCanvasElement, PW: number, PH: number, colour: string): HTMLCanvasElement {
  const [c, p] = scratch(PW, PH);
  p.drawImage(src, 0, 0, PW, PH, 0, 0, PW, PH);
  p.globalCompositeOperation = "multiply";
  p.fillStyle = colour;
  p.fillRect(0, 0, PW, PH);
  return c;
}

function star(ctx: Ctx, x: number, y: number, long: number, short: number): void {
  ctx.beginPath();
  for (let i = 0; i < 16; i++) {
    const a = (i * Math.PI) / 8;
    const r = i % 2 === 1 ? short * 0.4 : i % 4 === 0 ? long : short;
    ctx.lineTo(x + r * Math.sin(a), y - r * Math.cos(a));
  }
  ctx.closePath();
  ctx.fill();
}

// Fills consecutive rectangles of one colour, opacity and operation as one path.
function paintRects(ctx: Ctx, ops: FxOp[], from: number): number {
  const first = ops[from] as Extract<FxOp, { op: "rect" }>;
  ctx.globalAlpha = first.alpha;
  ctx.globalCompositeOperation = first.mode ?? "source-over";
  ctx.fillStyle = first.color;
  ctx.beginPath();
  let i = from;
  for (; i < ops.length; i++) {
    const o = ops[i];
    if (o.op !== "rect" || o.color !== first.color || o.alpha !== first.alpha || o.mode !== first.mode) break;
    ctx.rect(o.x, o.y, o.w, o.h);
  }
  ctx.fill();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
  return i;
}

// Carries out one operation; the surface's settings are put back after each.
function paintOp(ctx: Ctx, op: FxOp, v: FxView, redraw: (ctx: Ctx, shift: number) => void): void {
  const { PW, PH } = v;
  switch (op.op) {
    case "fill":
      ctx.globalAlpha = op.alpha;
      ctx.globalCompositeOperation = op.mode ?? "source-over";
      ctx.fillStyle = op.color;
      ctx.fillRect(0, 0, PW, PH);
      break;
    case "band": {
      const [x0, x1] = [Math.max(op.x0, op.clip[0]), Math.min(op.x1, op.clip[1])];
      if (x1 <= x0) break;
      ctx.globalAlpha = op.alpha;
      ctx.globalCompositeOperation = "lighter";
      const g = ctx.createLinearGradient(op.x0, 0, op.x1, 0);
      g.addColorStop(0, "rgba(0,0,0,0)");
      g.addColorStop(0.5, op.color);
      g.addColorStop(1, "rgba(0,0,0,0)");
      ctx.fillStyle = g;
      ctx.fillRect(x0, 0, x1 - x0, PH);
      break;
    }
    case "shift": {
      const copy = copyOf(ctx, PW, PH);
      ctx.fillStyle = "#000000";
      ctx.fillRect(0, 0, PW, PH);
      ctx.drawImage(copy, 0, 0, PW, PH, op.dx, op.dy, PW, PH);
      break;
    }
    case "redraw":
      ctx.save();
      ctx.beginPath();
      ctx.rect(0, op.y, PW, op.h);
      ctx.clip();
      redraw(ctx, op.shift);
      ctx.restore();
      break;
    case "split": {
      const copy = copyOf(ctx, PW, PH);
      const red = multiplied(copy, PW, PH, "#ff0000");
      const cyan = multiplied(copy, PW, PH, "#00ffff");
      ctx.fillStyle = "#000000";
      ctx.fillRect(0, 0, PW, PH);
      ctx.globalCompositeOperation = "lighter";
      ctx.drawImage(red, 0, 0, PW, PH, op.d / 2, 0, PW, PH);
      ctx.drawImage(cyan, 0, 0, PW, PH, -op.d / 2, 0, PW, PH);
      break;
    }
    case "noise": {
      const pattern = ctx.createPattern(noise(), "repeat")!;
      pattern.setTransform(new DOMMatrix().translate(op.ox, op.oy));
      ctx.globalAlpha = op.alpha;
      ctx.fillStyle = pattern;
      ctx.fillRect(0, 0, PW, PH);
      break;
    }
    case "spark": {
      const g = ctx.createRadialGradient(op.x, op.y, 0, op.x, op.y, op.r);
      g.addColorStop(0, "#ffffff");
      g.addColorStop(1, "rgba(255,255,255,0)");
      ctx.fillStyle = g;
      ctx.fillRect(op.x - op.r, op.y - op.r, 2 * op.r, 2 * op.r);
      ctx.fillStyle = "#ffffff";
      if (op.star) star(ctx, op.x, op.y, 2 * op.r, 0.35 * op.r);
      break;
    }
  }
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
}

/**
 * Draws the design's effects over a finished picture PW × PH of it at moment t. X and Y are
 * picture pixels per ribbon pixel; the sections map run positions to picture columns; redraw
 * paints the design again shifted right by run pixels; runLength is the run's length.
 */
export function applyEffects(doc: DesignDoc, ctx: Ctx, PW: number, PH: number, t: number, X: number, Y: number,
  sections: FxSection[], redraw: (ctx: Ctx, shift: number) => void, runLength: number): void {
  if (!doc.fx.length) return;
  const view: FxView = { PW, PH, t, X, Y, sections, RL: runLength };
  const [alpha, mode] = [ctx.globalAlpha, ctx.globalCompositeOperation];
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
  for (const fx of doc.fx) {
    const ops = fxPlan(fx, doc, view);
    for (let i = 0; i < ops.length;) {
      if (ops[i].op === "rect") i = paintRects(ctx, ops, i);
      else paintOp(ctx, ops[i++], view, redraw);
    }
  }
  ctx.globalAlpha = alpha;
  ctx.globalCompositeOperation = mode;
}
