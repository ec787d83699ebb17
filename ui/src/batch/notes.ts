// The start button's text and the note under it: what the batch will make and what it can't.

import type { Screen } from "../picker/screen";
import { plural } from "../text";
import { boardName, boardsOf, toMake, type ListedFile } from "./files";

/** The file types in their fixed order, with their display names. */
export const typeNames: Record<string, string> = { mp4: "MP4", mov: "MOV", hap: "HAP", prores: "ProRes" };

/** Returns the file types a format text names, in the fixed order ("both" is MP4 and HAP). */
export function formatTypes(format: string): string[] {
  const named = new Set(format.toLowerCase().split(/[+,\s]+/).flatMap((t) => (t === "both" ? ["mp4", "hap"] : [t])));
  return Object.keys(typeNames).filter((t) => named.has(t));
}

export const fixedNote = "Every screen gets the file types ticked here, the same as the converter’s File types. "
  + "HAP is left out for a screen whose width or height doesn’t divide by 4, and MP4 and MOV for a screen over "
  + "16384 pixels wide (HAP and ProRes can go wider). The new files go in a folder named after the venue, next to each video.";

/** Returns the start button's text; sets counts the full-length sets it will make too (0 for none). */
export function startLabel(files: ListedFile[], sets: number): string {
  const n = toMake(files).length;
  if (n === 0) return "Make the files";
  return `Make the files for ${plural(n, "video")}` + (sets > 0 ? ` and ${plural(sets, "full-length file set")}` : "");
}

/** Returns the positions of the venue's boards that some ticked file covers. */
export function coveredBoards(files: ListedFile[], boards: Screen[]): number[] {
  const covered = new Set(toMake(files).flatMap(boardsOf));
  return boards.map((_, i) => i).filter((i) => covered.has(i));
}

function names(boards: Screen[]): string {
  return [...new Set(boards.map(boardName))].join(", ");
}

/** Returns the note under the start button; types are the ticked file types. */
export function startNote(files: ListedFile[], boards: Screen[], types: string[], following: boolean): string {
  if (following) return "Making your files…";
  if (files.length === 0) return "Add the videos to convert.";
  const covered = coveredBoards(files, boards).map((i) => boards[i]);
  const out: string[] = [];
  const has = (t: string) => types.includes(t);

  const missing = boards.length - covered.length;
  if (covered.length > 0 && missing > 0) out.push(`${plural(missing, "screen")} at this venue won’t get a file.`);

  const odd = covered.filter((s) => s.w % 4 !== 0 || s.h % 4 !== 0);
  if (has("hap") && odd.length) {
    out.push(types.length > 1
      ? `No HAP for ${names(odd)}: HAP needs sizes that divide by 4.`
      : `${names(odd)} can’t be HAP (sizes must divide by 4). Tick MP4, MOV or ProRes as well.`);
  }

  const huge = covered.filter((s) => s.w > 16384 || s.h > 16384);
  if ((has("mp4") || has("mov")) && huge.length) {
    const wide = ["hap", "prores"].filter(has).map((t) => typeNames[t]);
    out.push(wide.length
      ? `Only ${wide.join(" and ")} for ${names(huge)}: MP4 and MOV can’t be over 16384 pixels wide.`
      : `${names(huge)} can’t be MP4 or MOV (over 16384 pixels wide). Tick HAP or ProRes as well.`);
  }

  const asked = new Set(covered.flatMap((s) => formatTypes(s.file ?? "")));
  const unticked = Object.keys(typeNames).filter((t) => asked.has(t) && !has(t));
  if (unticked.length) {
    out.push(`The venue’s spec asks for ${unticked.map((t) => typeNames[t]).join(" or ")}, which isn’t ticked.`);
  }
  return out.join(" ");
}
