// The notes under the controls of card 3.

import { plural } from "../text";
import { lengthSetting } from "./options";
import type { ConvSettings } from "./settings";
import { num } from "./venuechecks";

/** What the notes read of the loaded video: none without one. */
export interface Video { name: string; width: number; height: number; fps: number; duration: number }

export function fpsNote(fps: string, v: Video | null): string {
  if (fps === "screen") {
    return "Each venue gets the rate in its spec. Screens without one keep the video’s own" + (v && v.fps > 0 ? ` (${num(v.fps)} fps).` : ".");
  }
  if (fps === "0") return "Every file keeps the video’s own rate.";
  return `Every file is made at ${fps} fps.`;
}

export function typesNote(types: string[]): string {
  let note = "Tick one or more. For screens without their own file type, like HBF Park. ";
  if (types.includes("hap")) note += "HAP is what Daktronics recommends above 3840 px wide; files are big (about 300 MB per 30 s at 13408). ";
  if (types.includes("prores")) note += "ProRes is 422 HQ in a .mov, for venues that ask for it; files are big (about 350 MB per 30 s at 13408). ";
  if (!types.includes("hap") && !types.includes("prores")) note += "Venue screens keep their spec (AFL and NRL use MOV).";
  return note;
}

/** Returns the video's name without its extension, "Video" without one. */
export function stem(v: Video | null): string {
  if (!v) return "Video";
  const dot = v.name.lastIndexOf(".");
  return dot > 0 ? v.name.slice(0, dot) : v.name;
}

export function namesNote(fileNames: string, v: Video | null): string {
  const name = stem(v);
  const example = fileNames === "venue" ? `e.g. ${name}_HBF Park East ribbon_13408x80.mp4` : `e.g. ${name}_13408x80.mp4`;
  return `${example}. Cricket always uses its own naming, e.g. ${name}_TL-1.mp4.`;
}

export function tcNote(tc: string): string {
  return tc === "off"
    ? "No timecode. Files carry the video’s sound in stereo."
    : "Timecode goes on the right audio channel and the video’s sound (mixed to mono) on the left. Files get “_TC” in their name.";
}

/** Returns the label of the "Video’s own" length with the video's seconds when known. */
export function ownLengthLabel(v: Video | null): string {
  return v ? `Video’s own (${v.duration.toFixed(1)} s)` : "Video’s own";
}

export function lengthNote(s: ConvSettings, v: Video | null, cricket: boolean): string {
  if (s.lenChoice === "screen") {
    return "Each venue gets its own length: 30 s at most grounds, 15 s at the SCG. Shorter videos loop to fill it."
      + (cricket ? " Cricket: 30 s is out of game; pick 5 s for in game (the boards hold the last frame) or Video’s own for match-day entertainment." : "");
  }
  if (s.lenChoice === "0") return "Keeps the video’s own running time, with no looping.";
  const n = lengthSetting(s);
  if (!v || !(v.duration > 0)) return `Every file is exactly ${num(n)} s. Shorter videos loop to fill it; longer ones are trimmed.`;
  const r = n / v.duration;
  return r >= 1
    ? `Every file is exactly ${num(n)} s, so the ${num(v.duration)} s video plays ${r.toFixed(2)} times.`
    : `Every file is exactly ${num(n)} s, so the ${num(v.duration)} s video is trimmed.`;
}

/** Returns the layout note, only for "Keep as is"; sizes are the boards' for the job. */
export function layoutNote(fit: string, v: Video | null, sizes: { w: number; h: number }[]): string {
  if (fit !== "asis") return "";
  const other = v ? sizes.filter((s) => s.w !== v.width || s.h !== v.height).length : 0;
  const head = v && other > 0
    ? `⚠ The video is ${v.width} × ${v.height}, so it’s scaled to fit ${plural(other, "ticked screen")} of another size. `
    : "The picture goes on each screen exactly as it is: no tiling, blackout zones or lined-up logos. ";
  return head + "Frame rate, length and timecode still follow the settings. Goes back to your usual layout next time you open the app.";
}

/** Returns the background note; auto is "" before any load. */
export function backgroundNote(picked: string, auto: string): string {
  if (!auto) return "Automatic: matched to the ends of the video when it loads.";
  if (picked.toLowerCase() !== auto.toLowerCase()) return `Your own colour. Automatic would be ${auto.toUpperCase()}.`;
  return `Automatic: ${auto.toUpperCase()}, matched to the ends of the video.`;
}
