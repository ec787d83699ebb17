// The request document every playlist call sends: the working playlist with the chosen venue's
// running screens and the ticked file types, in the form the playlist routes read.

import type { VenueChoice } from "../picker/groups";
import type { Screen } from "../picker/screen";
import type { WorkingPlaylist } from "./state";
import type { PlaylistDoc } from "../routes";
export type { PlaylistDoc, PlaylistScreen } from "../routes";

/** Returns a screen's name on the page (the key of a sponsor's files): venue and board name, else its size. */
export function screenName(s: Screen): string {
  return [s.venue, s.screen || s.name].filter((p) => p).join(" ") || `${s.w} × ${s.h}`;
}

/** Returns the venue's screens that run: those not unticked under "Runs on". */
export function runningScreens(venue: VenueChoice | null, skip: string[] | undefined): Screen[] {
  const off = new Set(skip ?? []);
  return (venue?.screens ?? []).filter((s) => !off.has(screenName(s)));
}

const num = (v: unknown): number => (Number.isFinite(Number(v)) ? Number(v) : 0);

/** Returns the request document of the working playlist for the chosen venue and file types. */
export function requestDoc(w: WorkingPlaylist, venue: VenueChoice | null, types: string[]): PlaylistDoc {
  return {
    match: { ...w.match, venue: venue?.label ?? "" },
    screens: runningScreens(venue, w.skip).map((s) => ({ name: screenName(s), w: s.w, h: s.h, fps: s.fps || 50 })),
    format: types.join("+") || "mp4",
    sponsors: w.sponsors.map((s) => ({ id: s.id, name: s.name, client: s.client, colour: s.colour,
      seconds: num(s.seconds), files: s.files, spots: s.spots })),
    periods: w.periods.map((p) => ({ id: p.id, name: p.name, start: num(p.start), seconds: num(p.seconds), fill: p.fill === true })),
  };
}
