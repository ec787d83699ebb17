// The venue boards grouped into cards by league and venue, the search, and the three-state
// tick of a venue card.

import { fullKey, type FullLengths } from "./fulllength";
import type { MyDefault } from "./defaults";
import { isSlot, leagueOf, screenKey, usable, type Screen } from "./screen";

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

/** A venue choice of the other sections: a key, its label and its screens. */
export interface VenueChoice { key: string; label: string; screens: Screen[] }

export const tickedChoice = "The screens ticked in the converter";

/**
 * Returns the other sections' venue choices: the designer's ribbons when given, the ticked
 * screens when any, then one per venue keyed "{league}|{venue}" and labelled "{venue} ({league})".
 */
export function venueChoices(list: Screen[], ribbons: VenueChoice | null = null): VenueChoice[] {
  const out: VenueChoice[] = ribbons && ribbons.screens.length ? [ribbons] : [];
  const ticked = list.filter((s) => s.on && (!isSlot(s) || usable(s)));
  if (ticked.length) out.push({ key: "ticked", label: tickedChoice, screens: ticked });
  const byKey = new Map<string, VenueChoice>();
  for (const s of list) {
    if (isSlot(s)) continue;
    const key = `${s.league ?? ""}|${s.venue}`;
    let c = byKey.get(key);
    if (!c) byKey.set(key, (c = { key, label: s.league ? `${s.venue} (${s.league})` : s.venue, screens: [] }));
    c.screens.push(s);
  }
  return [...out, ...byKey.values()];
}

/** Returns the venue choice to start with: the venue of my default's first board still listed, else the first venue. */
export function defaultVenueKey(list: Screen[], myDefault: MyDefault | null): string {
  const venues = list.filter((s) => !isSlot(s));
  const keys = new Set(myDefault?.screens ?? []);
  const pick = venues.find((s) => keys.has(screenKey(s))) ?? venues[0];
  return pick ? `${pick.league ?? ""}|${pick.venue}` : "";
}
