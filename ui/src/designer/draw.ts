// Drawing one layer at a moment (`drawLayer`): its animation state, opacity, blend, transform,
// wipe and glow, from its picture or directly.

import { layerAnimState, type AnimState } from "./anim";
import { compositeOf } from "./blend";
import { glowPicture, scaledPicture } from "./motionpictures";
import { isTilted, isTransformed, needsEffects, tfDefaults } from "./layer";
import { kinds } from "./layers/kinds";
import { layerBox, layerRaster, rasterMargin, type LayerRaster } from "./raster";
import { scratch, type Ctx } from "./surface";
import type { DesignLayer } from "./types";

/** The layer's matrix: its turn, skew, scale and flips (and the animation's) about its box centre. */
export function layerMatrix(layer: DesignLayer, st: AnimState | null): DOMMatrix {
  const b = layerBox(layer);
  const [cx, cy] = [b.x + b.w / 2, b.y + b.h / 2];
  const tf = layer.tf;
  const rad = Math.PI / 180;
  const skx = Math.tan((tf?.skx ?? 0) * rad);
  const sky = Math.tan((tf?.sky ?? 0) * rad);
  const sx = (st?.sx ?? 1) * ((tf?.sx ?? 100) / 100) * (tf?.flipH ? -1 : 1);
  const sy = (st?.sy ?? 1) * ((tf?.sy ?? 100) / 100) * (tf?.flipV ? -1 : 1);
  return new DOMMatrix()
    .translate(cx + (st?.dx ?? 0), cy + (st?.dy ?? 0))
    .rotate((tf?.rot ?? 0) + (st?.rot ?? 0))
    .multiply(new DOMMatrix([1, sky, skx, 1, 0, 0]))
    .scale(sx, sy)
    .translate(-cx, -cy);
}

function moved(st: AnimState): boolean {
  return st.dx !== 0 || st.dy !== 0 || st.sx !== 1 || st.sy !== 1 || st.rot !== 0;
}

// The part of the box a wipe shows, widened by the picture's margin.
function clipWipe(ctx: Ctx, layer: DesignLayer, wipe: NonNullable<AnimState["wipe"]>): void {
  const b = layerBox(layer);
  const pad = rasterMargin(layer) + (isTilted(layer) ? 2 * Math.max(b.w, b.h) : 0);
  const [x, y, w, h] = [b.x - pad, b.y - pad, b.w + 2 * pad, b.h + 2 * pad];
  const e = Math.max(0, Math.min(1, wipe.e));
  ctx.beginPath();
  if (wipe.dir === "right") ctx.rect(x, y, w * e, h);
  else if (wipe.dir === "left") ctx.rect(x + w * (1 - e), y, w * e, h);
  else if (wipe.dir === "down") ctx.rect(x, y, w, h * e);
  else ctx.rect(x, y + h * (1 - e), w, h * e);
  ctx.clip();
}

// A copy of the picture with the hue, shine and flash painted over its own pixels.
function tinted(r: LayerRaster, st: AnimState): HTMLCanvasElement {
  const { width: w, height: h } = r.canvas;
  const [pic, p] = scratch(w, h);
  p.drawImage(r.canvas, 0, 0);
  if (st.hue !== 0) {
    p.globalCompositeOperation = "hue";
    p.fillStyle = `hsl(${st.hue}, 100%, 50%)`;
    p.fillRect(0, 0, w, h);
    p.globalCompositeOperation = "destination-in";
    p.drawImage(r.canvas, 0, 0);
  }
  p.globalCompositeOperation = "source-atop";
  if (st.shine >= 0 && st.shine < 0.5) {
    const c = (2 * st.shine * 1.6 - 0.3) * w;
    const half = Math.max(0.8 * h, 0.12 * w) / 2;
    const g = p.createLinearGradient(c - half, 0, c + half, 0);
    g.addColorStop(0, "rgba(0,0,0,0)");
    g.addColorStop(0.5, st.shineColor);
    g.addColorStop(1, "rgba(0,0,0,0)");
    p.fillStyle = g;
    p.fillRect(0, 0, w, h);
  }
  if (st.flash > 0) {
    p.globalAlpha = st.flash;
    p.fillStyle = st.flashColor;
    p.fillRect(0, 0, w, h);
  }
  return pic;
}

/** Draws the layer onto the surface at moment t, with everything that applies to it. */
export function drawLayer(ctx: Ctx, layer: DesignLayer, t: number): void {
  if (layer.hidden) return;
  const st = layerAnimState(layer, t);
  const alpha = (Math.min(100, Math.max(0, layer.opacity)) / 100) * st.a;
  if (alpha <= 0 || st.off) return;
  let work = layer;
  if ((st.chars >= 0 && layer.type === "text") || st.tx !== 0 || st.ty !== 0) {
    work = { ...layer };
    if (st.chars >= 0 && layer.type === "text") work.text = [...(layer.text ?? "")].slice(0, st.chars).join("");
    if (st.tx !== 0 || st.ty !== 0) {
      const tf = layer.tf ?? tfDefaults;
      work.tf = { ...tf, tiltX: tf.tiltX + st.tx, tiltY: tf.tiltY + st.ty };
    }
  }
  const transformed = isTransformed(work);
  const tintedLook = st.hue !== 0 || st.shine >= 0 || st.flash > 0;
  // Every layer but a paint layer (a picture already) is drawn from its cached picture whenever
  // one can be made: laying out text, filling gradients and resampling logos each frame costs
  // far more than one copy, and the picture holds the same pixels.
  const r = work.type !== "paint" || needsEffects(work) ? layerRaster(work) : null;
  // A layer an animation only moves is drawn at whole pixels: an unresampled copy costs a
  // fraction of a transformed one, and an LED board shows whole pixels anyway.
  const unturned = !transformed && !st.wipe && st.rot === 0;
  const shiftOnly = unturned && st.sx === 1 && st.sy === 1;
  // Likewise a layer an animation only scales is drawn from a picture made at that size.
  if (r && unturned && !shiftOnly && st.sx > 0 && st.sy > 0 && st.glow <= 0 && !tintedLook) {
    drawScaled(ctx, work, r, st, alpha);
    return;
  }
  const [mx, my] = shiftOnly ? [Math.round(st.dx), Math.round(st.dy)] : [0, 0];
  // Saving the whole surface state costs more than the copy itself, so a plain copy only sets
  // and resets the two settings it changes.
  const plain = !transformed && (shiftOnly || !moved(st)) && !st.wipe && st.glow <= 0;
  const [alpha0, op0] = [ctx.globalAlpha, ctx.globalCompositeOperation];
  if (!plain) ctx.save();
  ctx.globalAlpha = alpha0 * alpha;
  ctx.globalCompositeOperation = compositeOf(layer.blend);
  if (transformed || (moved(st) && !shiftOnly)) ctx.transform(...matrixArgs(layerMatrix(work, st)));
  if (mx !== 0 || my !== 0) ctx.translate(mx, my);
  if (st.wipe) clipWipe(ctx, work, st.wipe);
  if (st.glow > 0 && (!r || tintedLook)) {
    ctx.shadowColor = st.glowColor;
    ctx.shadowBlur = st.glow;
  }
  if (r && st.glow > 0 && !tintedLook) {
    const g = glowPicture(r, st.glow, st.glowColor);
    ctx.drawImage(g.canvas, Math.round(work.x + g.ox), Math.round(work.y + g.oy));
  } else if (r) {
    const [x, y] = [Math.round(work.x + r.ox), Math.round(work.y + r.oy)];
    if (tintedLook) {
      const [w, h] = [r.canvas.width, r.canvas.height];
      ctx.drawImage(tinted(r, st), 0, 0, w, h, x, y, w, h);
    } else ctx.drawImage(r.canvas, x, y);
  } else {
    kinds[work.type].draw(ctx, work, st.glow <= 0);
  }
  if (plain) {
    if (mx !== 0 || my !== 0) ctx.translate(-mx, -my);
    ctx.globalAlpha = alpha0;
    ctx.globalCompositeOperation = op0;
  } else ctx.restore();
}

// Draws the layer's picture resampled once to the animation's size, about its box centre.
function drawScaled(ctx: Ctx, layer: DesignLayer, r: LayerRaster, st: AnimState, alpha: number): void {
  const b = layerBox(layer);
  const [cx, cy] = [b.x + b.w / 2 + st.dx, b.y + b.h / 2 + st.dy];
  const s = scaledPicture(r, st.sx, st.sy);
  const x = Math.round(cx + (layer.x + r.ox - b.x - b.w / 2) * (s.canvas.width / r.canvas.width));
  const y = Math.round(cy + (layer.y + r.oy - b.y - b.h / 2) * (s.canvas.height / r.canvas.height));
  const [alpha0, op0] = [ctx.globalAlpha, ctx.globalCompositeOperation];
  ctx.globalAlpha = alpha0 * alpha;
  ctx.globalCompositeOperation = compositeOf(layer.blend);
  ctx.drawImage(s.canvas, x, y);
  ctx.globalAlpha = alpha0;
  ctx.globalCompositeOperation = op0;
}

function matrixArgs(m: DOMMatrix): [number, number, number, number, number, number] {
  return [m.a, m.b, m.c, m.d, m.e, m.f];
}
