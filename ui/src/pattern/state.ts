// The section's state: its stored settings, the venue entries and the chosen one, and what is
// ticked of it.

import { defaultVenueKey } from "../picker/groups";
import type { Screen } from "../picker/screen";
import { picker } from "../picker/state";
import { getSetting, setSetting } from "../settings";
import { fullsOffered, patternGroups, type FullPick } from "./groups";
import { defaultPattern, fullOffKey, readPattern, screenOffKey, type PatternSettings } from "./settings";
import { chooseVenue, ownKey, patternVenues, type DesignRibbons, type PatternVenue } from "./venues";

export const pat = {
  s: defaultPattern() as PatternSettings,
  venues: [] as PatternVenue[],
  key: "",
  /** The designer's ribbons once it hands a design over; the designer is not built yet. */
  design: null as DesignRibbons | null,
};

/** Reads the stored settings (at load, after the settings take-over). */
export function restorePattern(): void {
  pat.s = readPattern(getSetting("pattern", null));
}

/** Stores the settings. */
export function storePattern(): void {
  setSetting("pattern", pat.s);
}

/** Rebuilds the venue entries from the screen list and keeps or finds the choice. */
export function rebuildVenues(): void {
  pat.venues = patternVenues(picker.list, pat.s.own, pat.design);
  const stored = pat.key || getSetting("patternVenue", "");
  pat.key = chooseVenue(pat.venues, stored, defaultVenueKey(picker.list, picker.myDefault));
}

/** The entry chosen (the list is built first when the section has not been drawn yet). */
export function entry(): PatternVenue {
  if (pat.venues.length === 0) rebuildVenues();
  return pat.venues.find((v) => v.key === pat.key) ?? pat.venues[0];
}

/** The screens of the chosen entry that are ticked. */
export function tickedScreens(): Screen[] {
  return entry().screens.filter((s) => !pat.s.off[screenOffKey(s)]);
}

/** The full-length formats offered with the chosen entry's screens. */
export function offeredFulls(): FullPick[] {
  return fullsOffered(entry().screens, picker.list, picker.fullLengths);
}

export function tickedFulls(): FullPick[] {
  return offeredFulls().filter((f) => !pat.s.off[fullOffKey(f.venue, f.def.name)]);
}

/** The ticked screens and formats grouped into files. */
export function groups() {
  return patternGroups(tickedScreens(), tickedFulls(), pat.s);
}

/** Chooses an entry and stores it; the own entry starts with one screen. */
export function pickVenue(key: string): void {
  pat.key = key;
  setSetting("patternVenue", key);
  if (key === ownKey && pat.s.own.length === 0) {
    pat.s.own.push({ venue: "", screen: "Main screen", w: 1920, h: 1080, fps: 50, len: 30, on: true });
    storePattern();
  }
}
