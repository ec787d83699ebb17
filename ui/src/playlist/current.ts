// The Playlist section's current playlist for the rest of the page (the playout desk loads one of
// its periods as its loop): the document the playlist routes take, and word of every change.

import { fileTypes } from "../converter/shared";
import { requestDoc, type PlaylistDoc } from "./request";
import { onWorkingChange, working } from "./state";
import { chosenVenue } from "./venue";

export type { PlaylistDoc } from "./request";

/** Returns the current playlist as the playlist routes take it in {"playlist": …}; never null. */
export function currentPlaylist(): PlaylistDoc {
  return requestDoc(working(), chosenVenue(), fileTypes());
}

/** Calls fn after every change of the current playlist. */
export function onPlaylistChange(fn: () => void): void {
  onWorkingChange(fn);
}
