// A sponsor's videos: the marks per screen size, and the files a pick or a check answers, each
// becoming the sponsor's video for every screen of the venue it fits.

import type { Screen } from "../picker/screen";
import { nameFromFile } from "./rules";
import { screenName } from "./request";
import type { PlSponsor } from "./state";

/** One mark of a sponsor's card: a screen size and the sponsor's video for it. */
export interface SizeMark { ok: boolean; text: string; tip: string }

/** Returns a path's last element. */
export function fileName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}

/** Returns one mark per distinct size among the running screens, in order of first appearance. */
export function sizeMarks(running: Screen[], files: Record<string, string>): SizeMark[] {
  const sizes = [...new Set(running.map((s) => `${s.w} × ${s.h}`))];
  return sizes.map((size) => {
    const names = running.filter((s) => `${s.w} × ${s.h}` === size).map(screenName);
    const video = names.map((n) => files[n]?.trim()).find((v) => v);
    return { ok: !!video, text: `${video ? "✓" : "○"} ${size}: ${video ? fileName(video) : "no video yet"}`, tip: names.join(", ") };
  });
}

/** A file of a pick's or a check's answer; "screens" are positions in the venue's screens. */
export interface CheckedFile { path: string; name: string; w: number; h: number; screens?: number[]; error?: string }

/** Takes the answered files into the sponsor; returns the messages for the files it could not take. */
export function takeFiles(sponsor: PlSponsor, files: CheckedFile[], venue: Screen[]): string[] {
  const messages: string[] = [];
  for (const f of files) {
    const fits = (Array.isArray(f.screens) ? f.screens : []).filter((i) => venue[i]);
    if (f.error) messages.push(`${f.name}: ${f.error}`);
    else if (!fits.length) {
      messages.push(`${f.name} is ${f.w} × ${f.h}, which isn’t one of this venue’s screens. Make it for them in Batch convert first, then add that file.`);
    } else {
      for (const i of fits) sponsor.files[screenName(venue[i])] = f.path;
      if (!sponsor.name.trim()) sponsor.name = nameFromFile(f.name || fileName(f.path));
    }
  }
  return messages;
}
