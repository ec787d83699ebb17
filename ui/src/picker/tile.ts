// How a video fills one output: the same plan as the media engine makes, for the page's texts.

import { layoutWidths, type Gap, type Size } from "./screen";

export interface VideoInfo { width: number; height: number }

/** The options the plan reads: fill mode, content kind and zones. */
export interface PlanOptions { fit: string; content: string; gaps?: Gap[] }

export interface Layout { tileW: number; tiles: number; offset: number; gapEnd: number; stretch: number }

const modes = ["cut", "asis", "wrap", "smart", "center"];

/** Returns the width of one copy of the video scaled to height h, at least 1. */
export function TileWidth(v: VideoInfo, h: number): number {
  const w = Math.round((v.width * h) / v.height);
  return Number.isFinite(w) && w >= 1 ? w : 1;
}

/** Returns the plan for the options' fit. */
export function PlanLayout(v: VideoInfo, out: Size, opt: PlanOptions): Layout {
  const w = out.w;
  if (opt.fit === "asis") return { tileW: w, tiles: 1, offset: 0, gapEnd: 0, stretch: 0 };
  const tw = TileWidth(v, out.h);
  const q = w / tw;
  if (opt.fit === "wrap") {
    const n = Math.max(1, Math.round(q));
    return { tileW: tw, tiles: n, offset: 0, gapEnd: 0, stretch: w / (tw * n) };
  }
  if (opt.fit === "cut") return { tileW: tw, tiles: Math.ceil(q), offset: 0, gapEnd: 0, stretch: 0 };
  const n = Math.floor(w / tw);
  if (n === 0) return { tileW: tw, tiles: 1, offset: Math.trunc((w - tw) / 2), gapEnd: 0, stretch: 0 };
  const r = w - n * tw;
  return { tileW: tw, tiles: n, offset: Math.floor(r / 2), gapEnd: r - Math.floor(r / 2), stretch: 0 };
}

/** Returns the fit when it is a mode, else "smart" when a layout width is neither one tile nor at least two, else "center". */
export function ResolveMode(v: VideoInfo, out: Size, opt: PlanOptions): string {
  if (modes.includes(opt.fit)) return opt.fit;
  const tw = TileWidth(v, out.h);
  for (const w of layoutWidths(out, opt.gaps, opt.content === "scrolling" || opt.fit === "wrap")) {
    if (w !== tw && w < 2 * tw) return "smart";
  }
  return "center";
}

