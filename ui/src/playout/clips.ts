// Clips the desk makes: ids, cue buttons and their colours, and picked files merged into an item.

import type { PlayClip } from "../routes";
import type { PickedClip } from "../routes";
export type { PickedClip } from "../routes";

export const cueColours = ["#16a34a", "#2563eb", "#9333ea", "#ea580c", "#db2777", "#0891b2", "#ca8a04", "#dc2626", "#4f46e5"];
export const ribbonColours = ["#22d3ee", "#f59e0b", "#a78bfa", "#34d399", "#f472b6", "#60a5fa", "#facc15"];

/** Returns the colour of the cue at a position: its own when it is one ("#" and six hex digits), else the position's. */
export function cueColour(cue: PlayClip, index: number): string {
  return /^#[0-9a-fA-F]{6}$/.test(cue.colour ?? "") ? cue.colour! : cueColours[index % cueColours.length];
}

/** Returns a new clip id: "c", the time in milliseconds in base 36 and four random base-36 characters. */
export function newClipId(nowMs = Date.now(), random = Math.random): string {
  let tail = "";
  for (let i = 0; i < 4; i++) tail += Math.floor(random() * 36).toString(36);
  return "c" + nowMs.toString(36) + tail;
}

/** Returns the next cue button: "Cue " and its number, played once, in its position's colour. */
export function newCue(cues: PlayClip[]): PlayClip {
  return { id: newClipId(), name: `Cue ${cues.length + 1}`, files: {}, mode: "once", colour: cueColours[cues.length % cueColours.length] };
}

/** Returns the picked clips as new loop items with desk ids. */
export function loopItems(picked: PickedClip[]): PlayClip[] {
  return picked.map((c) => ({ id: newClipId(), name: c.name, files: { ...(c.files ?? {}) } }));
}

/** Merges picked clips' files into an item (a new file wins); an empty or "Cue N" name takes the first clip's. */
export function mergePicked(item: PlayClip, picked: PickedClip[]): void {
  for (const c of picked) Object.assign(item.files, c.files ?? {});
  if (picked.length && (item.name.trim() === "" || /^Cue \d+$/.test(item.name))) item.name = picked[0].name;
}

/** Returns the base name of a path, for either kind of slash. */
export function baseName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}
