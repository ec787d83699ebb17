// The body of "batch/start": one item per ticked file that has boards, with the Converter's options.

import type { Screen } from "../picker/screen";
import { boardsOf, isConverted, kindOf, toMake, type ListedFile } from "./files";

export interface StartSettings {
  /** The venue's folder name; "" when it has none. */
  folder: string;
  options: object;
  stripped: boolean;
  stripStart: number;
  /** The full-length box is on and the venue has definitions. */
  fullLength: boolean;
}

export function startBody(files: ListedFile[], boards: Screen[], s: StartSettings) {
  const items = toMake(files).map((f) => {
    const screens = boardsOf(f).filter((i) => boards[i]).map((i) => boards[i]);
    return isConverted(f)
      ? { path: f.path, screens, convert: true, content: kindOf(f) }
      : { path: f.path, screens };
  });
  return {
    folder: s.folder || "Lumastrider batch",
    items,
    options: s.options,
    timecode: "",
    stripped: s.stripped,
    stripStart: s.stripStart,
    fullLength: s.fullLength,
  };
}
