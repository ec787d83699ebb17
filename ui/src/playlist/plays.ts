// The note on logged plays, asked again whenever the match's name or date is not the one last asked.

import { apiCall } from "../api";
import { el } from "../dom";
import { plural } from "../text";
import { currentPlaylist } from "./current";
import { working } from "./state";

export const playsNote = el("p", { id: "plPlays", class: "hint" });

export const noName = "Give the match a name: the player logs plays under it, and the reports and files are named after it.";
export const noPlays = "No plays logged for this match yet, so the proof of play will be the schedule. Run the match from the Lumastrider player to log what actually plays.";

/** Returns the note for an answer of "/api/playlist/plays". */
export function playsText(answer: { count?: number; first?: number; last?: number }): string {
  const n = Number(answer?.count) || 0;
  if (n <= 0) return noPlays;
  const time = (ms: number | undefined) => new Date(Number(ms) || 0).toLocaleString();
  return `The player has logged ${plural(n, "play")} for this match, from ${time(answer.first)} to ${time(answer.last)}. ` +
    "The proof of play reports what actually played.";
}

let asked: string | null = null;
let calls = 0;

/** Refreshes the note when the match's name or date changed since it was last asked (always when forced). */
export async function refreshPlays(force = false): Promise<void> {
  const { name, date } = working().match;
  const key = JSON.stringify([name, date]);
  if (!force && key === asked) return;
  asked = key;
  const mine = ++calls;
  if (!name.trim()) {
    playsNote.textContent = noName;
    return;
  }
  let text = "";
  try {
    text = playsText(await apiCall("playlist/plays", { playlist: currentPlaylist() }));
  } catch {
    // a failed call empties the note
  }
  if (mine === calls) playsNote.textContent = text;
}
