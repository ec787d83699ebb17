// A venue's full-length files: whether the ticked boards can make one, and its texts.

import type { JobSettings } from "./job";
import { suits } from "./resolve";
import { thousands, type Screen, type Size } from "./screen";
import type { FullLength } from "../routes";
export type { FullLength } from "../routes";

/** The full-length definitions by venue name. */
export type FullLengths = Record<string, FullLength[]>;

/** Returns the key a ticked full length is stored under. */
export function fullKey(venue: string, name: string): string {
  return `${venue}|${name}`;
}

function dims(s: Size): string {
  return `${thousands(s.w)} × ${thousands(s.h)}`;
}

/** Returns each tile size once, in the order the definition first names it. */
export function tileSizes(f: FullLength): Size[] {
  const out: Size[] = [];
  for (const t of f.tiles) if (!out.some((o) => o.w === t.w && o.h === t.h)) out.push(t);
  return out;
}

function venueBoards(list: Screen[], venue: string): Screen[] {
  return list.filter((s) => !s.slot && s.venue === venue);
}

/** Returns whether every tile size has a board of the venue among builds that suits the video. */
export function canMake(f: FullLength, builds: Screen[], venue: string, job: JobSettings): boolean {
  const boards = venueBoards(builds, venue).filter((s) => suits(s, job));
  return tileSizes(f).every((t) => boards.some((s) => s.w === t.w && s.h === t.h));
}

/** Returns the tile sizes that no ticked board of the venue suiting the video has. */
export function missingTiles(f: FullLength, list: Screen[], venue: string, job: JobSettings): Size[] {
  const ticked = venueBoards(list, venue).filter((s) => s.on && suits(s, job));
  return tileSizes(f).filter((t) => !ticked.some((s) => s.w === t.w && s.h === t.h));
}

/** Returns the definition's line: its whole size, striped size and tiles. */
export function fullText(f: FullLength): string {
  const tiles = tileSizes(f);
  return `whole ribbon ${dims(f.size)}, delivered striped as ${dims(f.striped)} (${f.rows} rows) · made from the `
    + tiles.map(dims).join(" and ") + (tiles.length === 1 ? " tile" : " tiles");
}

/** Returns the warning for missing tiles, or "" when none are missing. */
export function missingWarning(f: FullLength, list: Screen[], venue: string, job: JobSettings): string {
  const missing = missingTiles(f, list, venue, job);
  if (missing.length === 0) return "";
  const boards = venueBoards(list, venue);
  const names = missing.map((t) => {
    const b = boards.find((s) => s.w === t.w && s.h === t.h);
    return b ? `${b.screen || "Screen"} (${dims(t)})` : `a ${dims(t)} screen`;
  });
  return `⚠ Tick ${names.join(" and ")} too: the ${f.name} is made from ${missing.length === 1 ? "that tile" : "those tiles"}.`;
}

/** Returns the full-length picks: ticked, made for this video, every tile with a ticked board. */
export function fullPicks(list: Screen[], defs: FullLengths, ticked: Record<string, boolean>, job: JobSettings) {
  const picks: { venue: string; name: string }[] = [];
  for (const [venue, fs] of Object.entries(defs)) {
    for (const f of fs) {
      if (ticked[fullKey(venue, f.name)] && canMake(f, list, venue, job)
        && missingTiles(f, list, venue, job).length === 0) picks.push({ venue, name: f.name });
    }
  }
  return picks;
}

/** Ticks every board of the venue whose size is one of the definition's tiles. */
export function tickTiles(f: FullLength, list: Screen[], venue: string): void {
  for (const s of venueBoards(list, venue)) if (f.tiles.some((t) => t.w === s.w && t.h === s.h)) s.on = true;
}
