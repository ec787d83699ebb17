// The caption under each preview: who the file is for, its size, its length and rate, and which
// frame the picture shows.

import { thousands } from "../picker/screen";
import type { Kind } from "./kinds";
import { screenName, type FullGroup, type ScreenGroup } from "./groups";
import type { PatternSettings } from "./settings";

/** Returns n with at most the given decimals. */
export function decimals(n: number, most: number): string {
  return String(Number(n.toFixed(most)));
}

const size = (w: number, h: number) => `${thousands(w)} × ${thousands(h)}`;

// The frame the program's preview shows, as the caption names it.
function frameNote(p: PatternSettings): string {
  const kind: Kind = p.type;
  if (kind === "test") return p.moveSecs > 0 ? " · the moving test, halfway" : "";
  if (kind === "deadpixel") return " · the white field (black follows)";
  if (kind === "uniform") return " · the 50 % field (25, 50, 75 and 100 % in turn)";
  if (kind === "sync" || kind === "motion" || kind === "slate") return " · halfway";
  return "";
}

/** Returns the caption of a group's preview, with the length and rate the program answered. */
export function caption(group: ScreenGroup | FullGroup, p: PatternSettings, secs: number, fps: number): string {
  let head: string;
  if ("screens" in group) {
    const s = group.screens[0];
    head = `${group.screens.map(screenName).join(", ")} · ${s.w} × ${s.h}`;
  } else {
    const f = group.fulls[0].def;
    head = `${group.fulls.map((x) => `${x.venue} ${x.def.name}`).join(", ")} · full length ${size(f.size.w, f.size.h)}, `
      + `drawn whole and striped as ${size(f.striped.w, f.striped.h)} (each row carries on from the end of the one above)`;
  }
  return `${head} · ${decimals(secs, 2)} s at ${decimals(fps, 3)} fps${frameNote(p)}`;
}
