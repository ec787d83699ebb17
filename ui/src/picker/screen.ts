// The screen record as the page holds it, its keys and its blackout-zone sections; the same
// rules as the program's screens library.

import type { Gap, Screen, Size } from "../routes";
export type { CabRow, CabRun, Gap, Screen, Size } from "../routes";

export interface Segment { x: number; w: number }

/** Returns the board's key: league, venue and name, each trimmed, joined by "|", lower-cased. */
export function screenKey(s: Screen): string {
  return [s.league ?? "", s.venue ?? "", s.screen ?? ""].map((p) => p.trim()).join("|").toLowerCase();
}

/** Returns venue and name joined by one blank, or whichever is set. */
export function label(s: Screen): string {
  return [s.venue, s.screen].filter((p) => p).join(" ");
}

/** Returns the league a board is listed under. */
export function leagueOf(s: Screen): string {
  return s.league || "Other";
}

export function isSlot(s: Screen): boolean {
  return (s.slot ?? 0) > 0;
}

/** A custom slot is usable when both sides are at least 16. */
export function usable(s: Screen): boolean {
  return s.w >= 16 && s.h >= 16;
}

/** Returns the visible sections of a board w wide between its zones, left to right. */
export function sections(w: number, gaps: Gap[] | undefined): Segment[] {
  const dark: [number, number][] = [];
  for (const g of gaps ?? []) {
    let lo = Math.min(g.from, g.to);
    let hi = Math.max(g.from, g.to);
    if (g.side === "right") [lo, hi] = [w - hi, w - lo];
    lo = Math.max(0, Math.min(lo, w));
    hi = Math.max(0, Math.min(hi, w));
    if (lo < hi) dark.push([lo, hi]);
  }
  dark.sort((a, b) => a[0] - b[0]);
  const out: Segment[] = [];
  let cursor = 0;
  for (const [lo, hi] of dark) {
    if (cursor < lo) out.push({ x: cursor, w: lo - cursor });
    cursor = Math.max(cursor, hi);
  }
  if (cursor < w) out.push({ x: cursor, w: w - cursor });
  return out;
}

export function hasGaps(w: number, gaps: Gap[] | undefined): boolean {
  const s = sections(w, gaps);
  return !(s.length === 1 && s[0].x === 0 && s[0].w === w);
}

/** Returns a key equal for two zone lists exactly when they leave the same sections. */
export function gapsKey(w: number, gaps: Gap[] | undefined): string {
  if (!hasGaps(w, gaps)) return "";
  return sections(w, gaps).map((s) => `${s.x}+${s.w},`).join("");
}

/** Returns the dark stretches a viewer sees (1 when nothing is visible). */
export function zoneCount(w: number, gaps: Gap[] | undefined): number {
  const s = sections(w, gaps);
  if (s.length === 0) return 1;
  const last = s[s.length - 1];
  return s.length - 1 + (s[0].x > 0 ? 1 : 0) + (last.x + last.w < w ? 1 : 0);
}

/** Returns the widths content is laid out on: the sections, or their sum when joined. */
export function layoutWidths(size: Size, gaps: Gap[] | undefined, joined: boolean): number[] {
  if (!hasGaps(size.w, gaps)) return [size.w];
  const widths = sections(size.w, gaps).map((s) => s.w);
  return joined ? [widths.reduce((a, b) => a + b, 0)] : widths;
}

/** Returns the number with its thousands grouped by ",". */
export function thousands(n: number): string {
  const sign = n < 0 ? "-" : "";
  return sign + String(Math.abs(Math.round(n))).replace(/\B(?=(\d{3})+(?!\d))/g, ",");
}
