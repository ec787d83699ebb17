// Text layers: lines in one font with an optional gradient fill, outline and underline.

import { normalizeFill, paintFill } from "../fill";
import { scratch, type Ctx } from "../surface";
import { engineSpacing, textLayout, useFont, type TextLayout } from "../textlayout";
import type { DesignLayer } from "../types";
import { bool, colour, num, obj, oneOf, overDefaults, str } from "../values";
import { useShadow, type LayerKind } from "./kind";

export const textShadow = { on: false, color: "#000000", blur: 4, x: 2, y: 2 };
export const textOutline = { on: false, color: "#000000", width: 2 };

function lineStart(layer: DesignLayer, t: TextLayout, i: number): number {
  const slack = t.width - t.left - t.lineWidths[i];
  const shift = layer.align === "center" ? slack / 2 : layer.align === "right" ? slack : 0;
  return layer.x + t.left + shift;
}

// Draws one line with the layer's letter spacing, character by character where the engine can't.
function drawLine(ctx: Ctx, line: string, x: number, y: number, spacing: number, stroke: boolean): void {
  if (engineSpacing || spacing === 0) {
    if (stroke) ctx.strokeText(line, x, y);
    else ctx.fillText(line, x, y);
    return;
  }
  for (const c of line) {
    if (stroke) ctx.strokeText(c, x, y);
    else ctx.fillText(c, x, y);
    x += ctx.measureText(c).width + spacing;
  }
}

// Fills every line (and its underline) in the current fill style.
function fillLines(ctx: Ctx, layer: DesignLayer, t: TextLayout, dx: number, dy: number): void {
  t.lines.forEach((line, i) => {
    const x = lineStart(layer, t, i) + dx;
    const base = layer.y + t.ascent + i * t.gap + dy;
    drawLine(ctx, line, x, base, layer.spacing ?? 0, false);
    if (layer.underline) ctx.fillRect(x - t.left, base + t.underPos, t.lineWidths[i] + t.left, t.underThick);
  });
}

export const text: LayerKind = {
  normalize(layer, s) {
    delete (layer as Partial<DesignLayer>).w;
    delete (layer as Partial<DesignLayer>).h;
    layer.text = str(s.text, "");
    layer.font = str(s.font, "Arial");
    layer.size = num(s.size, 44);
    layer.color = colour(s.color, "#ffffff");
    layer.bold = bool(s.bold, false);
    layer.italic = bool(s.italic, false);
    layer.underline = bool(s.underline, false);
    layer.spacing = num(s.spacing, 0);
    layer.lh = num(s.lh, 120);
    layer.align = oneOf(s.align, ["left", "center", "right"] as const, "left");
    if (s.fill !== undefined) layer.fill = normalizeFill(s.fill, layer.color);
    layer.outline = overDefaults(obj(s.outline), textOutline);
    layer.shadow = overDefaults(obj(s.shadow), textShadow);
    if (s.center !== undefined) layer.center = bool(s.center, false);
  },

  margin(layer) {
    return layer.outline?.on ? layer.outline.width : 0;
  },

  draw(ctx, layer, withShadow) {
    const t = textLayout(layer);
    ctx.save();
    useFont(ctx, layer);
    ctx.textBaseline = "alphabetic";
    ctx.textAlign = "left";
    useShadow(ctx, layer, withShadow);
    const outline = layer.outline;
    if (outline?.on && outline.width > 0) {
      const w = outline.width;
      ctx.strokeStyle = outline.color;
      ctx.fillStyle = outline.color;
      ctx.lineWidth = 2 * w;
      ctx.lineJoin = "round";
      t.lines.forEach((line, i) => {
        const x = lineStart(layer, t, i);
        const base = layer.y + t.ascent + i * t.gap;
        drawLine(ctx, line, x, base, layer.spacing ?? 0, true);
        if (layer.underline) ctx.fillRect(x - t.left - w, base + t.underPos - w, t.lineWidths[i] + t.left + 2 * w, t.underThick + 2 * w);
      });
      useShadow(ctx, layer, false);
    }
    const fill = layer.fill;
    if (!fill || fill.type === "solid" || fill.type === "none") {
      ctx.fillStyle = fill?.type === "solid" ? fill.color : layer.color ?? "#ffffff";
      fillLines(ctx, layer, t, 0, 0);
    } else {
      // A gradient goes over the text's own shape: the text in black, the fill kept where it is.
      const [pic, p] = scratch(t.width + 4, t.height + 4);
      useFont(p, layer);
      p.fillStyle = "#000000";
      fillLines(p, layer, t, 2 - layer.x, 2 - layer.y);
      p.globalCompositeOperation = "source-in";
      paintFill(p, fill, 2, 2, t.width, t.height);
      ctx.drawImage(pic, 0, 0, t.width + 4, t.height + 4, layer.x - 2, layer.y - 2, t.width + 4, t.height + 4);
    }
    ctx.restore();
  },
};
