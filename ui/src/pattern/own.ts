// The user's own screens: their presets, how typed sizes and lengths are stored, and the warning
// for very big ones.

import type { Screen } from "../picker/screen";

export const ownPresets: [w: number, h: number, name: string][] = [
  [1920, 1080, "HD 16:9"], [3840, 2160, "4K 16:9"], [1280, 720, "720p 16:9"], [1440, 1080, "4:3"], [1024, 768, "4:3"],
  [1080, 1080, "square 1:1"], [1080, 1920, "portrait 9:16"],
];

export const ownRates = [24, 25, 29.97, 30, 50, 59.94, 60];

/** Returns an own screen of the given name, 1920 × 1080 at 50 fps for 30 s. */
export function newOwnScreen(screen: string): Screen {
  return { venue: "", screen, w: 1920, h: 1080, fps: 50, len: 30, on: true };
}

/** Returns a typed side as stored: the nearest even number, 16 to max; fallback when empty. */
export function ownSide(text: string, max: number, fallback: number): number {
  const n = Number(text);
  if (text.trim() === "" || !Number.isFinite(n)) return fallback;
  return Math.min(max, Math.max(16, Math.round(n / 2) * 2));
}

export const ownMaxW = 65536;
export const ownMaxH = 16384;
export const ownWidth = (text: string) => ownSide(text, ownMaxW, 1920);
export const ownHeight = (text: string) => ownSide(text, ownMaxH, 1080);

/** Returns what says that a typed side lay outside 16 to max and was stored as took, else "". */
export function clampNote(side: "width" | "height", text: string, took: number, max: number): string {
  const n = Number(text);
  if (text.trim() === "" || !Number.isFinite(n) || (n >= 16 && n <= max)) return "";
  return `A ${side} is 16 to ${max} px: ${text} is taken as ${took}.`;
}

/** Returns a typed length as stored: 1 to 600 s, 30 when empty. */
export function ownLength(text: string): number {
  const n = Number(text);
  if (text.trim() === "" || !Number.isFinite(n)) return 30;
  return Math.min(600, Math.max(1, n));
}

const hd = 1920 * 1080;

/** Returns the warning for a screen of more than 35,651,584 pixels, else "". */
export function bigScreenWarning(w: number, h: number): string {
  if (w * h <= 35651584) return "";
  return `⚠ That’s ${Math.round((w * h) / hd)} times the pixels of a 1920 × 1080 screen, so it takes a while to make `
    + "(a few seconds a frame). Few players can play an MP4 or MOV this big: HAP or ProRes is safer.";
}
