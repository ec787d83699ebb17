// Painting the design's canvas: the background and every layer with its copies over a span of
// columns (`renderSpan`), the canvas kept in strips (`layerStrips`) and copied with wrap-around.

import { layerAnimState } from "./anim";
import { setMotionDoc } from "./beats";
import { layerCopies, layerReach } from "./copies";
import { drawLayer, layerMatrix } from "./draw";
import { applyEffects } from "./effects";
import { paintFill } from "./fill";
import { isTilted, isTransformed } from "./layer";
import { layerBox } from "./raster";
import { scrollOffset } from "./scroll";
import { newPicture, type Ctx } from "./surface";
import type { DesignDoc, DesignLayer } from "./types";

export const stripWidth = 8192;

/** The frame being painted, for layers that stay still or scroll on their own. */
export interface FrameInfo { frame: number; frames: number }

function mod(a: number, n: number): number {
  return ((a % n) + n) % n;
}

/** Fills columns x0..x1 with the background; gradients run across the whole canvas. */
export function paintBackground(ctx: Ctx, doc: DesignDoc, x0: number, x1: number): void {
  const { w: W, h: H } = doc;
  if (doc.bgMode === "grad") {
    ctx.save();
    ctx.beginPath();
    ctx.rect(x0, 0, x1 - x0, H);
    ctx.clip();
    ctx.fillStyle = "#000000";
    ctx.fillRect(x0, 0, x1 - x0, H);
    paintFill(ctx, doc.bgFill, 0, 0, W, H);
    ctx.restore();
    return;
  }
  if (doc.bgMode === "solid") ctx.fillStyle = doc.bg;
  else {
    const g = doc.bgMode === "v" ? ctx.createLinearGradient(0, 0, 0, H) : ctx.createLinearGradient(0, 0, W, 0);
    g.addColorStop(0, doc.bg);
    g.addColorStop(1, doc.bg2);
    ctx.fillStyle = g;
  }
  ctx.fillRect(x0, 0, x1 - x0, H);
}

// Draws the layer moved by (dx, dy).
function drawShifted(ctx: Ctx, layer: DesignLayer, dx: number, dy: number, t: number): void {
  if (dx === 0 && dy === 0) {
    drawLayer(ctx, layer, t);
    return;
  }
  ctx.translate(dx, dy);
  drawLayer(ctx, layer, t);
  ctx.translate(-dx, -dy);
}

function reachOf(layer: DesignLayer, w: number, h: number, H: number, t: number): number {
  const st = layer.anims.length ? layerAnimState(layer, t) : null;
  const m = isTransformed(layer) ? layerMatrix(layer, null) : null;
  return layerReach(layer, w, h, H, st, m, isTilted(layer));
}

/** The offset a layer that scrolls on its own has in the frame. */
function ownOffset(layer: DesignLayer, W: number, info: FrameInfo): number {
  const s = layer.scroll!;
  if (s.mode === "still") return 0;
  const o = mod(Math.round((info.frame * Math.max(1, s.moves) * W) / info.frames), W);
  return s.dir === "right" ? mod(W - o, W) : o;
}

/** Paints the background and every layer over canvas columns x0..x1 at moment t. */
export function renderSpan(ctx: Ctx, doc: DesignDoc, x0: number, x1: number, t: number, info: FrameInfo | null = null): void {
  const { w: W, h: H } = doc;
  setMotionDoc(doc);
  paintBackground(ctx, doc, x0, x1);
  const venue = doc.canvas === "ribbons";
  for (const layer of doc.layers) {
    if (layer.hidden) continue;
    const box = layerBox(layer);
    const r = reachOf(layer, box.w, box.h, H, t);
    if (layer.scroll && info) {
      const design = scrollOffset(doc, info.frame, info.frames);
      const ddx = design.x - ownOffset(layer, W, info);
      const m = mod(design.y, H);
      for (const g of layerCopies(layer, box.w, W, false)) {
        for (let p = mod(g + ddx, W); p + box.w + r > Math.min(0, x0); p -= W) {
          if (p - r > x1 || p + box.w + r < x0) continue;
          for (const v of m === 0 ? [0] : [m, m - H]) drawShifted(ctx, layer, p - layer.x, v, t);
        }
      }
      continue;
    }
    for (const u of layerCopies(layer, box.w, W, venue)) {
      if (u + box.w + r < x0 || u - r > x1) continue;
      drawShifted(ctx, layer, u - layer.x, 0, t);
    }
  }
}

/** The column spans of the strips of a canvas W wide. */
export function stripSpans(W: number): [x0: number, x1: number][] {
  return Array.from({ length: Math.ceil(W / stripWidth) }, (_, i) => [i * stripWidth, Math.min(W, (i + 1) * stripWidth)]);
}

/** The canvas painted in strips of at most 8192 columns. */
export class LayerStrips {
  strips: HTMLCanvasElement[] = [];
  W = 0;
  H = 0;

  /** Paints the design at moment t (with the frame when a build or the animated preview paints one). */
  paint(doc: DesignDoc, t: number, info: FrameInfo | null = null): void {
    this.W = doc.w;
    this.H = doc.h;
    const spans = stripSpans(doc.w);
    this.strips.length = Math.min(this.strips.length, spans.length);
    spans.forEach(([x0, x1], i) => {
      const w = x1 - x0;
      let c = this.strips[i];
      if (!c || c.width !== w || c.height !== doc.h) c = this.strips[i] = newPicture(w, doc.h)[0];
      const ctx = c.getContext("2d")!;
      ctx.setTransform(1, 0, 0, 1, -x0, 0);
      renderSpan(ctx, doc, x0, x1, t, info);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
    });
  }

  /**
   * Copies source columns sx..sx + sw (wrapping at W) into the destination box, stretched
   * across its width; a vertical offset v shows the canvas rolled up by v rows.
   */
  copy(ctx: Ctx, sx: number, sw: number, dx: number, y: number, width: number, height: number, v = 0): void {
    if (v !== 0) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(dx, y, width, height);
      ctx.clip();
      this.copyRow(ctx, sx, sw, dx, y - (v * height) / this.H, width, height);
      this.copyRow(ctx, sx, sw, dx, y + ((this.H - v) * height) / this.H, width, height);
      ctx.restore();
    } else this.copyRow(ctx, sx, sw, dx, y, width, height);
  }

  private copyRow(ctx: Ctx, sx: number, sw: number, dx: number, y: number, width: number, height: number): void {
    const { W, H } = this;
    if (W <= 0 || sw <= 0) return;
    const scale = width / sw;
    let pos = mod(sx, W);
    let left = sw;
    let out = dx;
    while (left > 1e-9) {
      const i = Math.min(this.strips.length - 1, Math.floor(pos / stripWidth));
      const within = pos - i * stripWidth;
      const take = Math.min(left, this.strips[i].width - within, W - pos);
      ctx.drawImage(this.strips[i], within, 0, take, H, out, y, take * scale, height);
      out += take * scale;
      left -= take;
      pos += take;
      if (pos >= W - 1e-9) pos = 0;
    }
  }
}

/** Draws a tile frame: the canvas at the offsets, then the effects over it. */
export function drawTileFrame(ctx: Ctx, doc: DesignDoc, strips: LayerStrips, ox: number, oy: number, t: number): void {
  const { w: W, h: H } = doc;
  strips.copy(ctx, ox, W, 0, 0, W, H, oy);
  applyEffects(doc, ctx, W, H, t, 1, 1, [{ dx: 0, dw: W, pw: 0, ww: W }],
    (c, shift) => strips.copy(c, ox - shift, W, 0, 0, W, H, oy), W);
}
