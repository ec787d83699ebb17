// The venue boards grouped into cards by league and venue, the search, and the three-state
// tick of a venue card.

import { fullKey, type FullLengths } from "./fulllength";
import { isSlot, leagueOf, type Screen } from "./screen";

export interface VenueGroup { league: string; venue: string; boards: Screen[] }

/** Returns the venue boards grouped by league and venue, in order of first appearance. */
export function venueGroups(list: Screen[]): VenueGroup[] {
  const groups = new Map<string, VenueGroup>();
  for (const s of list) {
    if (isSlot(s)) continue;
    const league = leagueOf(s);
    const venue = s.venue || "Other screens";
    const key = JSON.stringify([league, venue]);
    let g = groups.get(key);
    if (!g) groups.set(key, (g = { league, venue, boards: [] }));
    g.boards.push(s);
  }
  return [...groups.values()];
}

/** Returns the leagues in the order they first appear among the venue boards. */
export function leagues(list: Screen[]): string[] {
  return [...new Set(list.filter((s) => !isSlot(s)).map(leagueOf))];
}

/** Returns whether a board matches the search text (empty matches everything). */
export function matches(s: Screen, search: string): boolean {
  const q = search.trim().toLowerCase();
  const text = [leagueOf(s), s.venue, s.screen, `${s.w}x${s.h}`, `${s.w} x ${s.h}`].join(" ").toLowerCase();
  return text.includes(q);
}

export type TickState = "all" | "some" | "none";

/** Returns the venue card's counts and tick state; full lengths count as items. */
export function venueTicks(g: VenueGroup, defs: FullLengths, ticked: Record<string, boolean>) {
  const fulls = defs[g.venue] ?? [];
  const total = g.boards.length + fulls.length;
  const on = g.boards.filter((s) => s.on).length + fulls.filter((f) => ticked[fullKey(g.venue, f.name)]).length;
  const state: TickState = on === 0 ? "none" : on === total ? "all" : "some";
  return { on, total, state };
}

/** Ticks (or unticks) every board and every full length of the venue. */
export function tickVenue(g: VenueGroup, defs: FullLengths, ticked: Record<string, boolean>, on: boolean): void {
  for (const s of g.boards) s.on = on;
  for (const f of defs[g.venue] ?? []) {
    if (on) ticked[fullKey(g.venue, f.name)] = true;
    else delete ticked[fullKey(g.venue, f.name)];
  }
}
