// The section's venue list: the user's own screens, then (when there are others) a separator,
// the designer's ribbons, the screens ticked in the converter and one entry per league and venue.

import { venueChoices, type VenueChoice } from "../picker/groups";
import type { Screen } from "../picker/screen";

export interface PatternVenue {
  key: string;
  label: string;
  /** The folder the files go into; "" for the ticked screens, which are sent as "Ticked screens". */
  folder: string;
  screens: Screen[];
  /** The separator line, which can't be chosen. */
  disabled?: boolean;
}

/** A design handed over by the designer: its name, folder and ribbons. */
export interface DesignRibbons { name: string; folder: string; screens: Screen[] }

export const ownKey = "own";
export const ownLabel = "Your own screens: any size, big screens or ribbons";
export const tickedFolder = "Ticked screens";

/** Returns the entries in their order; design is the designer's ribbons, null until it hands some over. */
export function patternVenues(list: Screen[], own: Screen[], design: DesignRibbons | null): PatternVenue[] {
  const ribbons: VenueChoice | null = design
    ? { key: "design", label: `${design.name || "Ribbon design"}: the Designer’s ribbons`, screens: design.screens }
    : null;
  const others = venueChoices(list, ribbons)
    .filter((c) => c.key === "design" || c.key === "ticked" || c.screens[0].venue)
    .map((c): PatternVenue => {
      const first = c.screens[0];
      const folder = c.key === "design" ? design!.folder : c.key === "ticked" ? "" : first.league ? `${first.venue} ${first.league}` : first.venue;
      return { key: c.key, label: c.label, folder, screens: c.screens };
    });
  const mine: PatternVenue = { key: ownKey, label: ownLabel, folder: "Your own screens", screens: own };
  return others.length ? [mine, { key: "", label: "──────────", folder: "", screens: [], disabled: true }, ...others] : [mine];
}

/** Returns the entry to show: the stored one while offered, else the default one when offered, else the own screens. */
export function chooseVenue(venues: PatternVenue[], stored: string, fallback: string): string {
  const offered = (key: string) => key !== "" && venues.some((v) => v.key === key && !v.disabled);
  if (offered(stored)) return stored;
  if (offered(fallback)) return fallback;
  return ownKey;
}
