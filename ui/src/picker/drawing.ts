// The layout drawing of a board: its tiles with the video's thumbnail, the background at the
// ends and the blackout zones, as the media engine lays the video out.

import type { JobSettings } from "./job";
import { boardMode, resolve } from "./resolve";
import { hasGaps, sections, type Screen } from "./screen";
import { PlanLayout } from "./tile";

/** A tile's piece on the board, in board columns. */
export interface TileRect { x: number; w: number }

/** Returns the tiles' pieces on the board, or null when there is no drawing (smart extend, a cropped tile, no video). */
export function tileRects(s: Screen, job: JobSettings): TileRect[] | null {
  const v = job.video;
  const mode = boardMode(s, job);
  if (!v || mode === "smart") return null;
  if (mode === "asis") return [{ x: 0, w: s.w }];
  const secs = hasGaps(s.w, s.gaps) ? sections(s.w, s.gaps) : [{ x: 0, w: s.w }];
  const joined = job.content === "scrolling" || resolve(s, job).wrap;
  const runs = joined ? [secs] : secs.map((sec) => [sec]);
  const out: TileRect[] = [];
  for (const run of runs) {
    const width = run.reduce((a, b) => a + b.w, 0);
    const plan = PlanLayout(v, { w: width, h: s.h }, { fit: mode, content: job.content });
    if (plan.offset < 0) return null;
    const step = mode === "wrap" ? width / plan.tiles : plan.tileW;
    // Each tile in run columns, then cut at the zones onto the board's sections.
    for (let i = 0; i < plan.tiles; i++) {
      const a = plan.offset + i * step;
      const b = Math.min(width, a + step);
      let before = 0;
      for (const sec of run) {
        const lo = Math.max(a, before);
        const hi = Math.min(b, before + sec.w);
        if (lo < hi) out.push({ x: sec.x + lo - before, w: hi - lo });
        before += sec.w;
      }
    }
  }
  return out;
}

/** Returns a canvas the board's shape with the drawing, or null when there is none. */
export function layoutDrawing(s: Screen, job: JobSettings): HTMLCanvasElement | null {
  const rects = tileRects(s, job);
  if (!rects) return null;
  const canvas = document.createElement("canvas");
  const scale = Math.min(1, 600 / s.w);
  canvas.width = Math.max(1, Math.round(s.w * scale));
  canvas.height = Math.max(4, Math.round(s.h * scale));
  canvas.className = "picker-drawing";
  const g = canvas.getContext("2d");
  if (!g) return canvas;
  g.fillStyle = "#000";
  g.fillRect(0, 0, canvas.width, canvas.height);
  g.fillStyle = job.background || "#000";
  for (const sec of hasGaps(s.w, s.gaps) ? sections(s.w, s.gaps) : [{ x: 0, w: s.w }]) {
    g.fillRect(sec.x * scale, 0, sec.w * scale, canvas.height);
  }
  for (const r of rects) {
    const x = r.x * scale;
    const w = r.w * scale;
    if (job.thumb) g.drawImage(job.thumb, x, 0, w, canvas.height);
    else {
      g.fillStyle = "#5a6b80";
      g.fillRect(x, 0, w, canvas.height);
    }
    g.strokeStyle = "#ffffff80";
    g.strokeRect(x + 0.5, 0.5, Math.max(0, w - 1), canvas.height - 1);
  }
  return canvas;
}
