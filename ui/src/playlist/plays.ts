// The note on logged plays, asked again whenever the match's name or date is not the one last asked.

import { apiCall } from "../api";
import { el } from "../dom";
import { currentPlaylist } from "./current";
import { noName, playsText } from "./rules";
import { working } from "./state";

export const playsNote = el("p", { id: "plPlays", class: "hint" });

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
