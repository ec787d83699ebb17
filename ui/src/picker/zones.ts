// Blackout zones of one board: the zone a new one starts as, its width words and the warning.

import { sections, type Gap } from "./screen";

/** Returns a new zone centred on the board: round(w/2) ± min(50, floor(w/8)). */
export function newZone(w: number): Gap {
  const u = Math.min(50, Math.floor(w / 8));
  const mid = Math.round(w / 2);
  return { from: mid - u, to: mid + u };
}

/** Returns the zone's width words, with where it lies from the left for a zone measured from the right. */
export function zoneWidth(g: Gap, w: number): string {
  const lo = Math.min(g.from, g.to);
  const hi = Math.max(g.from, g.to);
  if (hi === lo) return "";
  return `${hi - lo} px wide` + (g.side === "right" ? ` (${w - hi} to ${w - lo} from the left)` : "");
}

/** Returns the first zone mistake, or "". */
export function zoneProblem(w: number, gaps: Gap[] | undefined): string {
  const list = gaps ?? [];
  if (list.length === 0) return "";
  for (const [i, g] of list.entries()) {
    if (g.from < 0 || g.to < 0 || g.from > w || g.to > w) return `Blackout zone ${i + 1} is outside the ${w} px screen.`;
    if (g.from === g.to) return `Blackout zone ${i + 1} has no width.`;
  }
  return sections(w, list).length === 0 ? "The blackout zones cover the whole screen." : "";
}

/** Returns the first zone mistake as the editor's warning line, or "". */
export function zoneWarning(w: number, gaps: Gap[] | undefined): string {
  const problem = zoneProblem(w, gaps);
  return problem && "⚠ " + problem;
}
