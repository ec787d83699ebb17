// Edits the fill editor makes: a new stop in the widest gap, a mirror, a change of kind.

import { sortedStops } from "./fill";
import type { FillSpec, FillType } from "./types";

/** Adds a white stop in the middle of the widest gap between the sorted stops. */
export function addStop(fill: FillSpec): void {
  const s = sortedStops(fill);
  let at = 0.5;
  let widest = -1;
  for (let i = 0; i + 1 < s.length; i++) {
    const gap = s[i + 1].p - s[i].p;
    if (gap > widest) [widest, at] = [gap, (s[i].p + s[i + 1].p) / 2];
  }
  fill.stops.push({ p: Math.round(at * 1000) / 1000, c: "#ffffff" });
}

/** Mirrors every stop: p becomes 1 − p. */
export function mirrorStops(fill: FillSpec): void {
  for (const s of fill.stops) s.p = Math.round((1 - s.p) * 1000) / 1000;
}

/** Changes the kind: one colour goes into the first stop, a gradient gives its first stop's colour. */
export function setFillType(fill: FillSpec, type: FillType): void {
  const wasGradient = fill.type === "linear" || fill.type === "radial";
  const gradient = type === "linear" || type === "radial";
  if (fill.type === "solid" && gradient && fill.stops.length) fill.stops[0].c = fill.color;
  if (wasGradient && type === "solid" && fill.stops.length) fill.color = sortedStops(fill)[0].c;
  fill.type = type;
}
