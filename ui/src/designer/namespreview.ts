// The true-size strip in names mode: the background with the names moving at their speed since
// the preview began, or what is missing before they can.

import { paintBackground } from "./compose";
import { editor } from "./editor";
import { drawNamesStrip } from "./namesdraw";
import { namesOffset } from "./namesstrip";
import { currentStrip } from "./namespanel";
import type { Ctx } from "./surface";

let since = -1;

/** Whether the strip shows the names scroller. */
export function namesPreviewing(): boolean {
  return editor.doc.mode === "names" && editor.doc.canvas === "tile";
}

/** Draws the names strip width px wide at moment t of the tile's animations. */
export function drawNamesPreview(ctx: Ctx, width: number, t: number): void {
  const { doc } = editor;
  const H = doc.h;
  const strip = currentStrip();
  if (since < 0) since = performance.now();
  paintBackground(ctx, { ...doc, w: width }, 0, width);
  const missing = !strip.style ? "Add a text layer: the names copy its look." : strip.buildable ? "" : "Add some names below to see them scroll.";
  if (missing) {
    ctx.save();
    ctx.fillStyle = "rgba(255, 255, 255, 0.6)";
    ctx.font = `${Math.max(10, Math.round(H * 0.3))}px sans-serif`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(missing, width / 2, H / 2);
    ctx.restore();
    return;
  }
  const offset = namesOffset((performance.now() - since) / 1000, doc.names.speed, strip.length, width, doc.names.loop);
  drawNamesStrip(ctx, strip, offset, 0, width, H, doc.names.loop, t);
}
