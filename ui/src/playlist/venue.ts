// The playlist's venue: the page's venue groups and the one chosen, which keeps its value while it
// is listed, else takes the working playlist's, else the Batch section's remembered venue, else
// the page's default venue.

import { chooseVenue } from "../batch/venues";
import { venueChoices, type VenueChoice } from "../picker/groups";
import { picker } from "../picker/state";
import { getSetting } from "../settings";
import { working } from "./state";

let key = "";

/** Returns the page's venue groups. */
export function venueGroups(): VenueChoice[] {
  return venueChoices(picker.list);
}

/** Chooses the venue again from the groups as they are now (the section shown, the screen list loaded). */
export function refreshVenue(): void {
  const groups = venueGroups();
  const listed = (k: string) => k !== "" && groups.some((g) => g.key === k);
  if (listed(key)) return;
  const stored = working().venue;
  key = listed(stored) ? stored : chooseVenue(groups, "", getSetting("batchVenue", ""), picker.list, picker.myDefault);
}

/** Sets the chosen venue's key (the user's choice, or an opened playlist's). */
export function setVenueKey(next: string): void {
  key = next;
}

export function venueKey(): string {
  return key;
}

/** Returns the chosen venue group, choosing one first when none is chosen yet; null when there is none. */
export function chosenVenue(): VenueChoice | null {
  refreshVenue();
  return venueGroups().find((g) => g.key === key) ?? null;
}
