// Which screens and full-length formats share a file. The rule follows the program's split of a
// pattern request into files, so the button's count and the previews match the files made:
// boards share one file when they agree in size, file-name tag, visible sections, frame rate and
// the pattern's length on them, and, for the slate and for module maps or grids of a board with
// its own cabinets, venue and board name too.

import type { FullLength, FullLengths } from "../picker/fulllength";
import { gapsKey, isSlot, type Screen } from "../picker/screen";
import type { PatternSettings } from "./settings";

/** A screen's frame rate and length as its pattern file runs. */
export const rateOf = (s: { fps?: number }) => (s.fps && s.fps > 0 ? s.fps : 50);
export const lengthOf = (s: { len?: number }) => (s.len && s.len > 0 ? s.len : 30);

/** A ticked full-length format: the definition with the rate and length its file runs at. */
export interface FullPick { venue: string; def: FullLength; fps: number; len: number }

export interface ScreenGroup { screens: Screen[] }
export interface FullGroup { fulls: FullPick[] }

/** Returns the pattern's length in seconds on a screen of the given length, as the program works it out. */
export function patternSecs(p: PatternSettings, screenLen: number): number {
  const step = p.stepSecs > 0 ? p.stepSecs : 5;
  switch (p.type) {
    case "test": {
      const fields = p.colours.length > 0 && p.colSecs > 0 ? p.colours.length * p.colSecs : 0;
      return fields + Math.max(0, p.moveSecs);
    }
    case "deadpixel":
      return 2 * step;
    case "uniform":
      return 4 * step;
    default:
      return p.mapSecs > 0 ? p.mapSecs : screenLen;
  }
}

/** Returns the key on which screens share a file. */
export function screenGroupKey(s: Screen, p: PatternSettings): string {
  const key: (string | number)[] = [s.w, s.h, s.name ?? "", gapsKey(s.w, s.gaps), rateOf(s), patternSecs(p, lengthOf(s))];
  const ownLayout = (p.type === "modules" || p.type === "grid") && (s.cabs?.length ?? 0) > 0;
  if (p.type === "slate" || ownLayout) key.push(s.venue, s.screen);
  return JSON.stringify(key);
}

/** Returns the key on which full-length formats share a file. */
export function fullGroupKey(f: FullPick, p: PatternSettings): string {
  return JSON.stringify([f.def.size.w, f.def.size.h, f.def.striped.w, f.fps, patternSecs(p, f.len)]);
}

function groupBy<T>(items: T[], key: (item: T) => string): T[][] {
  const groups = new Map<string, T[]>();
  for (const item of items) {
    const k = key(item);
    const g = groups.get(k);
    if (g) g.push(item);
    else groups.set(k, [item]);
  }
  return [...groups.values()];
}

/** Returns the groups of the ticked screens and formats, in the order of their first members. */
export function patternGroups(screens: Screen[], fulls: FullPick[], p: PatternSettings): { screens: ScreenGroup[]; fulls: FullGroup[] } {
  return {
    screens: groupBy(screens, (s) => screenGroupKey(s, p)).map((g) => ({ screens: g })),
    fulls: groupBy(fulls, (f) => fullGroupKey(f, p)).map((g) => ({ fulls: g })),
  };
}

/** Returns the full-length formats offered with these screens: every definition of each of their venues. */
export function fullsOffered(screens: Screen[], list: Screen[], defs: FullLengths): FullPick[] {
  const venues = [...new Set(screens.map((s) => s.venue).filter((v) => v))];
  return venues.flatMap((venue) => (defs[venue] ?? []).map((def) => {
    // The rate and length of the venue's first saved board of one of the tile sizes.
    const tile = list.find((s) => !isSlot(s) && s.venue === venue && def.tiles.some((t) => t.w === s.w && t.h === s.h));
    return { venue, def, fps: rateOf(tile ?? {}), len: lengthOf(tile ?? {}) };
  }));
}

/** Returns a screen's name in the ticks and captions: board name, else file-name tag, else its size. */
export function screenName(s: Screen): string {
  return s.screen || s.name || `${s.w} × ${s.h}`;
}
