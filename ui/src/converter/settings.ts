// The Converter's stored settings (card 3, the output folder and the preview-video box), read at
// load and written on every change. The file types and the stripped box are shared with Batch,
// whose copies follow them both ways.

import { getSetting, setSetting } from "../settings";

/** The file types in the order they are offered and joined. */
export const allTypes = ["mp4", "mov", "hap", "prores"] as const;

export interface ConvSettings {
  /** "screen" (Venue spec), "0" (the video's own) or a rate. */
  fps: string;
  /** The ticked file types, in the order of allTypes, never empty. */
  types: string[];
  stripped: boolean;
  /** Whole pixels 0 to 1919. */
  stripStart: number;
  /** "screen" (Venue spec), "0" (the video's own), "5", "10", "15", "30" or "custom". */
  lenChoice: string;
  /** The custom length field's text. */
  lenCustom: string;
  /** "auto", "smart", "center", "cut" or "asis". */
  fit: string;
  /** "size" or "venue". */
  fileNames: string;
  /** "screen", "all" or "off", and the start field's text. */
  tc: string;
  tcStart: string;
  /** The bitrate field's text. */
  bitrate: string;
  /** The folder to save in; empty for next to the video. */
  outDir: string;
  previewVideo: boolean;
}

export const conv: ConvSettings = {
  fps: "screen",
  types: ["mp4"],
  stripped: false,
  stripStart: 0,
  lenChoice: "screen",
  lenCustom: "20",
  fit: "auto",
  fileNames: "size",
  tc: "screen",
  tcStart: "00:00:00:00",
  bitrate: "10",
  outDir: "",
  previewVideo: false,
};

/**
 * Returns the file types a format text names, split at "+", "," and blanks ("both" is MP4 and
 * HAP), in the order of allTypes; MP4 when it names no known type.
 */
export function parseFileTypes(text: unknown): string[] {
  const words = new Set(String(text ?? "").toLowerCase().split(/[+,\s]+/));
  if (words.has("both")) words.add("mp4").add("hap");
  const types = allTypes.filter((t) => words.has(t));
  return types.length ? types : ["mp4"];
}

/** Returns a first-row start rounded and clamped to 0…1919 (0 when it is no number). */
export function clampStripStart(value: unknown): number {
  const n = Math.round(Number(value));
  return Number.isFinite(n) ? Math.min(1919, Math.max(0, n)) : 0;
}

function text(name: string, fallback: string): string {
  const v = getSetting<unknown>(name, fallback);
  return v === null || v === undefined ? fallback : String(v);
}

/** Gives every setting its stored value; "Keep as is" is never stored, so it never comes back. */
export function restoreSettings(): void {
  conv.fps = text("fps", "screen");
  conv.types = parseFileTypes(getSetting("format", "mp4"));
  conv.stripped = getSetting<unknown>("stripped", false) === true;
  conv.stripStart = clampStripStart(getSetting("stripStart", 0));
  conv.lenChoice = text("lenChoice", "screen");
  conv.lenCustom = text("lenCustom", "20");
  conv.fit = text("fit", "auto");
  if (conv.fit === "asis") conv.fit = "auto";
  conv.fileNames = text("fileNames", "size");
  conv.tc = text("tc", "screen");
  conv.tcStart = text("tcStart", "00:00:00:00");
  conv.bitrate = text("bitrate", "10");
  conv.outDir = text("outDir", "");
  conv.previewVideo = getSetting<unknown>("previewVideo", false) === true;
}

/** Stores every setting of card 3; the layout is left as it was while it is "Keep as is". */
export function storeSettings(): void {
  setSetting("fps", conv.fps);
  setSetting("format", conv.types.join("+"));
  setSetting("stripped", conv.stripped);
  setSetting("stripStart", conv.stripStart);
  setSetting("lenChoice", conv.lenChoice);
  setSetting("lenCustom", conv.lenCustom);
  if (conv.fit !== "asis") setSetting("fit", conv.fit);
  setSetting("fileNames", conv.fileNames);
  setSetting("tc", conv.tc);
  setSetting("tcStart", conv.tcStart);
  setSetting("bitrate", conv.bitrate);
}

const typeListeners: (() => void)[] = [];

/** Calls fn whenever the file types or the stripped box change, from either section. */
export function onFileTypesChange(fn: () => void): void {
  typeListeners.push(fn);
}

function typesChanged(): void {
  for (const fn of typeListeners) fn();
}

/** Returns the ticked file types in the order "mp4", "mov", "hap", "prores". */
export function fileTypes(): string[] {
  return [...conv.types];
}

/**
 * Ticks exactly the given types and stores them as "format". Unticking the last one ticks it
 * again: an empty list keeps the types as they were (the listeners still run, so the boxes follow).
 */
export function setFileTypes(types: string[]): void {
  const known = allTypes.filter((t) => types.includes(t));
  if (known.length) conv.types = known;
  setSetting("format", conv.types.join("+"));
  typesChanged();
}

export function strippedOn(): boolean {
  return conv.stripped;
}

export function setStripped(on: boolean): void {
  conv.stripped = on;
  setSetting("stripped", on);
  typesChanged();
}

/** Returns the first-row start of the stripped version, clamped to 0…1919. */
export function stripStartValue(): number {
  return clampStripStart(conv.stripStart);
}

/** Stores a typed first-row start clamped. */
export function setStripStart(value: unknown): void {
  conv.stripStart = clampStripStart(value);
  setSetting("stripStart", conv.stripStart);
}
