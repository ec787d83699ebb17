// The Batch section's venue choices: the boards ticked in the converter, then one per league
// and venue of the screen list, each with the folder its batch goes into.

import type { MyDefault } from "../picker/defaults";
import { venueChoices } from "../picker/groups";
import { isSlot, screenKey, type Screen } from "../picker/screen";

export interface BatchVenue {
  key: string;
  label: string;
  /** The batch folder's name; "" for the ticked boards, which belong to no one venue. */
  folder: string;
  boards: Screen[];
}

/** The venue chosen when nothing else applies and it is listed. */
export const fallbackVenue = "A-League|HBF Park";

/** Returns the choices in their order; boards without a venue get no choice of their own. */
export function batchVenues(list: Screen[]): BatchVenue[] {
  return venueChoices(list)
    .filter((c) => c.key === "ticked" || c.screens[0].venue)
    .map((c) => {
      const first = c.screens[0];
      const folder = c.key === "ticked" ? "" : first.league ? `${first.venue} ${first.league}` : first.venue;
      return { key: c.key, label: c.label, folder, boards: c.screens };
    });
}

/**
 * Returns the key to show: the current one or the stored one while it is listed, else the venue
 * of the first board of my default, else the fallback venue, else the first choice ("" for none).
 */
export function chooseVenue(choices: { key: string }[], current: string, stored: string, list: Screen[],
  myDefault: MyDefault | null): string {
  const has = (key: string) => key !== "" && choices.some((c) => c.key === key);
  if (has(current)) return current;
  if (has(stored)) return stored;
  const keys = new Set(myDefault?.screens ?? []);
  const first = list.find((s) => !isSlot(s) && keys.has(screenKey(s)));
  const mine = first ? `${first.league ?? ""}|${first.venue}` : "";
  if (has(mine)) return mine;
  if (has(fallbackVenue)) return fallbackVenue;
  return choices[0]?.key ?? "";
}
