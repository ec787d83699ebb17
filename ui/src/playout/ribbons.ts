// Ribbons on the output canvas: taken from a venue group, stacked down the canvas, and the rows
// each one takes (the same row rules as the program's layout check).

import { thousands, type Screen } from "../picker/screen";
import type { PlayOutput, PlayRibbon, PlayShow } from "../routes";

/** Returns the row width in use: rowW when it lies between 1 and the canvas width, else the width. */
export function rowWidth(out: PlayOutput): number {
  return out.rowW >= 1 && out.rowW <= out.w ? out.rowW : out.w;
}

/** Returns how many rows of the row width the ribbon takes. */
export function rowCount(r: PlayRibbon, rowW: number): number {
  return Math.max(1, Math.ceil((r.x0 + r.w) / Math.max(1, rowW)));
}

/** One ribbon per screen, named by board name, else tag, else size; a name taken gets a number from 2. */
export function ribbonsFrom(screens: Screen[]): PlayRibbon[] {
  const used = new Set<string>();
  return screens.map((s) => {
    let name = s.screen?.trim() || s.name?.trim() || `${s.w} × ${s.h}`;
    if (used.has(name)) {
      const base = s.screen?.trim() || "Screen";
      for (let n = 2; ; n++) {
        if (!used.has(`${base} ${n}`)) {
          name = `${base} ${n}`;
          break;
        }
      }
    }
    used.add(name);
    return { name, w: s.w, h: s.h, x0: 0, y: 0 };
  });
}

/** Puts the ribbons that are on below each other from line 0; one that no longer fits is turned off. */
export function stack(show: PlayShow): void {
  const rowW = rowWidth(show.output);
  let line = 0;
  for (const r of show.ribbons) {
    if (r.off) continue;
    const height = rowCount(r, rowW) * r.h;
    if (line + height > show.output.h) {
      r.off = true;
      continue;
    }
    r.y = line;
    line += height;
  }
}

/** Takes the group's screens as the ribbons (the highest screen rate as the canvas rate) and stacks them. */
export function takeRibbons(show: PlayShow, key: string, screens: Screen[]): void {
  show.venue = key;
  show.ribbons = ribbonsFrom(screens);
  const rates = screens.map((s) => s.fps ?? 0).filter((f) => f > 0);
  if (rates.length) show.output.fps = Math.max(...rates);
  stack(show);
}

/** Returns "13,408 × 80": the ribbon's size for the list. */
export function sizeText(r: PlayRibbon): string {
  return `${thousands(r.w)} × ${r.h}`;
}

/** Returns "2 rows, lines 0–159": the ribbon's rows and the canvas lines they cover. */
export function rowsText(r: PlayRibbon, rowW: number): string {
  const n = rowCount(r, rowW);
  return `${n} row${n === 1 ? "" : "s"}, lines ${r.y}–${r.y + n * r.h - 1}`;
}

/** Returns a typed position rounded and held at 0 or more (empty or unreadable is 0). */
export function position(text: string): number {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? 0 : Math.max(0, Math.round(n));
}

export interface Span { x: number; y: number; w: number; h: number }

/** Returns the canvas rectangles of a ribbon's rows, top first. */
export function rowSpans(r: PlayRibbon, rowW: number): Span[] {
  const spans: Span[] = [];
  const n = rowCount(r, rowW);
  for (let k = 0; k < n; k++) {
    const from = Math.max(rowW * k - r.x0, 0);
    const to = Math.min(rowW * (k + 1) - r.x0, r.w);
    if (to <= from) continue;
    spans.push({ x: k === 0 ? r.x0 : 0, y: r.y + r.h * k, w: to - from, h: r.h });
  }
  return spans;
}
