// The row "From the sponsor playlist": the periods offered from the Playlist section's playlist,
// the note beside them, and the question before the loop is replaced.

import { plural } from "../text";
import type { PlayShow } from "../routes";

/** The parts of a playlist the desk reads. */
export interface DeskPlaylist {
  match?: { name?: string };
  sponsors?: { seconds?: number; spots?: Record<string, number> }[];
  periods?: { id: string; name: string }[];
}

/** Returns the periods in which a sponsor with a spot length has spots booked. */
export function offeredPeriods(p: DeskPlaylist | null): { id: string; name: string }[] {
  if (!p) return [];
  const sponsors = (p.sponsors ?? []).filter((s) => (s.seconds ?? 0) > 0);
  return (p.periods ?? []).filter((period) => sponsors.some((s) => (s.spots?.[period.id] ?? 0) > 0));
}

/** Returns the note: the logging note while the loop is a period, else what the button would do. */
export function playlistNote(show: PlayShow, p: DeskPlaylist | null, offered: number): { text: string; logging: boolean } {
  if (show.playlist) {
    const where = [show.playlist.match, show.playlist.period].filter((t) => t).join(", ");
    return {
      logging: true,
      text: `The loop is ${where}. Every spot it plays is logged for the proof of play, on each ribbon, with spots a cue cuts short marked. ` +
        "Load the next period here when it starts.",
    };
  }
  if (offered > 0) {
    return {
      logging: false,
      text: `Replaces the loop with the spots booked in that period of ${p?.match?.name || "the playlist"} (Playlist section), in order. ` +
        "The loop repeats them, and each plays its video’s own length. Every spot played is logged for the proof of play.",
    };
  }
  return { logging: false, text: "Book some spots in the Playlist section to play its rotation here, logged for the proof of play." };
}

/** Returns the refusal of a playlist whose match has no name (the plays are logged under it), else "". */
export function unnamedMatch(p: DeskPlaylist | null): string {
  return p?.match?.name?.trim() ? "" : "give the match a name in the Playlist section first: the plays are logged under it";
}

/** Returns the question before a loop that is not a period is replaced, or "" when none is needed. */
export function replaceQuestion(show: PlayShow, periodName: string): string {
  if (show.loop.length === 0 || show.playlist) return "";
  return `Replace the ${plural(show.loop.length, "item")} in the loop with the playlist’s ${periodName}?`;
}

/** Ends the logging: the playlist member and every loop item's sponsor go. */
export function stopLogging(show: PlayShow): void {
  delete show.playlist;
  for (const item of show.loop) delete item.sponsor;
}
