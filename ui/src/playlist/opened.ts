// A playlist read from a file as the working playlist: its match, periods and sponsors, the venue
// whose label it names with the screens it did not list skipped, and the file types it stored.

import { parseFileTypes } from "../converter/settings";
import type { VenueChoice } from "../picker/groups";
import { colours } from "./presets";
import { screenName } from "./request";
import { readStored, type WorkingPlaylist } from "./state";

export interface Opened {
  working: WorkingPlaylist;
  /** The venue group's key to choose. */
  venue: string;
  /** The file types to tick; null when the file stores none. */
  types: string[] | null;
}

/** Returns the working playlist an opened file gives, keeping the venue and skip list unless its venue is listed. */
export function fromFile(file: any, current: WorkingPlaylist, currentKey: string, groups: VenueChoice[]): Opened {
  const sponsors = (Array.isArray(file?.sponsors) ? file.sponsors : []).map((s: any, i: number) => ({
    ...s, client: s?.client ?? "", colour: s?.colour || colours[i % colours.length],
  }));
  const periods = (Array.isArray(file?.periods) ? file.periods : []).map((p: any) => ({
    id: p?.id, name: p?.name, start: p?.start, seconds: p?.seconds, fill: p?.fill,
  }));
  const working = readStored({ match: file?.match, periods, sponsors, venue: current.venue, skip: current.skip });
  let venue = currentKey;
  const label = String(file?.match?.venue ?? "");
  const group = label ? groups.find((g) => g.label === label) : undefined;
  if (group) {
    venue = group.key;
    working.venue = group.key;
    const listed = Array.isArray(file?.screens) ? file.screens.map((s: any) => String(s?.name ?? "")) : [];
    if (listed.length) {
      const skip = group.screens.map(screenName).filter((n) => !listed.includes(n));
      if (skip.length) working.skip = skip;
      else delete working.skip;
    }
  }
  const format = typeof file?.format === "string" && file.format !== "" ? file.format : null;
  return { working, venue, types: format === null ? null : parseFileTypes(format) };
}
