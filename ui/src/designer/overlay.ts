// The stage's overlay: the snapping guides, the selected layer's box, its other copies and its
// resize handle, drawn in screen pixels over the visible columns.

import { layerCopies } from "./copies";
import type { Guide } from "./drag";
import { boxCorners } from "./hit";
import { layerBox } from "./raster";
import type { DesignDoc } from "./types";

function outline(ctx: CanvasRenderingContext2D, corners: [number, number][], z: number, dx: number): void {
  ctx.beginPath();
  corners.forEach(([x, y], i) => (i === 0 ? ctx.moveTo((x + dx) * z, y * z) : ctx.lineTo((x + dx) * z, y * z)));
  ctx.closePath();
  ctx.stroke();
}

/** Draws the overlay; the surface's transform already maps the stage's screen pixels. */
export function drawOverlay(ctx: CanvasRenderingContext2D, doc: DesignDoc, selected: number, guides: Guide[], z: number): void {
  ctx.lineWidth = 1;
  ctx.strokeStyle = "#ff2fd0";
  ctx.setLineDash([4, 3]);
  for (const g of guides) {
    ctx.beginPath();
    if (g.axis === "x") {
      ctx.moveTo(g.at * z + 0.5, 0);
      ctx.lineTo(g.at * z + 0.5, doc.h * z);
    } else {
      ctx.moveTo(0, g.at * z + 0.5);
      ctx.lineTo(doc.w * z, g.at * z + 0.5);
    }
    ctx.stroke();
  }
  const layer = doc.layers[selected];
  if (!layer || layer.hidden) return;
  const corners = boxCorners(layer);
  const b = layerBox(layer);
  ctx.strokeStyle = "rgba(31,111,235,.6)";
  ctx.setLineDash([3, 4]);
  for (const u of layerCopies(layer, b.w, doc.w, doc.canvas === "ribbons")) if (u !== layer.x) outline(ctx, corners, z, u - layer.x);
  ctx.strokeStyle = "#1f6feb";
  ctx.lineWidth = 1.5;
  ctx.setLineDash([5, 4]);
  outline(ctx, corners, z, 0);
  const [hx, hy] = corners[2];
  ctx.setLineDash([]);
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(hx * z - 5, hy * z - 5, 10, 10);
  ctx.strokeRect(hx * z - 5, hy * z - 5, 10, 10);
}
