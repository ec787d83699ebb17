// What keeps the start button disabled, the note beside it and its label.

import { screenName, type ScreenGroup } from "./groups";
import type { PatternSettings } from "./settings";

const timecode = /^\d{1,2}[:;.]\d{1,2}[:;.]\d{1,2}[:;.]\d{1,2}$/;

/** Returns the first failing start check's message, or "" when the pattern can start. */
export function startCheck(p: PatternSettings, files: number): string {
  if (files === 0) return "Tick at least one screen.";
  if (p.type === "modules" || p.type === "grid") {
    if (!(p.modW >= 1 && p.modH >= 1)) return "Enter the LED module’s width and height in pixels.";
    if ((p.cabW > 0) !== (p.cabH > 0)) return "Enter how many modules across and down make one cabinet, or leave both empty.";
  }
  if (p.type === "sync" && p.tcStart.trim() !== "" && !timecode.test(p.tcStart.trim())) {
    return "The timecode should look like 10:00:00:00.";
  }
  if (p.type === "test" && !(p.colours.length > 0 && p.colSecs > 0) && !(p.moveSecs > 0)) {
    return "Tick a colour or give the moving test some seconds.";
  }
  return "";
}

/** Returns the HAP note when HAP is ticked beside other types and some group's size doesn't divide by 4. */
export function hapNote(types: string[], groups: ScreenGroup[]): string {
  if (!types.includes("hap") || types.length < 2) return "";
  const names = groups.map((g) => g.screens[0]).filter((s) => s.w % 4 !== 0 || s.h % 4 !== 0).map(screenName);
  return names.length ? `No HAP for ${names.join(", ")}: HAP needs sizes that divide by 4.` : "";
}

/** Returns the start button's label for the number of files. */
export function goLabel(files: number): string {
  return files > 1 ? `Make ${files} test patterns` : "Make the test pattern";
}

/** Returns the note beside the start button. */
export function goNote(running: boolean, check: string, hap: string): string {
  return running ? "Making your files…" : check || hap;
}
