// The Converter's settings and loaded video as the picker reads them. The Converter fills
// this record and calls jobChanged(); until it does, the defaults below stand.

import type { Screen } from "./screen";
import type { VideoInfo } from "./tile";

/** One line of the Converter's spec check of a board; warnings get "⚠ " before them. */
export interface SpecLine { text: string; warning: boolean }

export interface JobSettings {
  /** The loaded video, or null. */
  video: (VideoInfo & { fps: number }) | null;
  /** The content choice with Auto resolved: "static" or "scrolling". */
  content: string;
  /** The loaded video is a names crawl. */
  namesCrawl: boolean;
  /** The frame-rate setting: "venue" (Venue spec), "" (the video's own) or a rate. */
  fps: string;
  /** The length setting: "venue" (Venue spec), "own" (the video's own) or seconds. */
  len: string;
  /** The ticked file types as a format text. */
  format: string;
  /** "every", "off" or "screen" (each board's own). */
  tc: string;
  /** The layout setting: "auto", "center", "cut", "smart", "asis". */
  fit: string;
  /** The file-names setting: "size" or "venue". */
  fileNames: string;
  /** The stripped version is on, and the column its first row starts at. */
  stripped: boolean;
  stripStart: number;
  /** The background colour of whole-tile ends, and the video's thumbnail for the layout drawing. */
  background: string;
  thumb: CanvasImageSource | null;
  /** The Converter's spec warnings and notes for one board. */
  specLines: (s: Screen) => SpecLine[];
}

export const job: JobSettings = {
  video: null,
  content: "static",
  namesCrawl: false,
  fps: "venue",
  len: "venue",
  format: "mp4",
  tc: "screen",
  fit: "auto",
  fileNames: "size",
  stripped: false,
  stripStart: 0,
  background: "#000000",
  thumb: null,
  specLines: () => [],
};

const listeners: (() => void)[] = [];

/** Calls fn whenever the Converter reports a change of its settings or video. */
export function onJobChange(fn: () => void): void {
  listeners.push(fn);
}

/** The Converter calls this after changing `job`. */
export function jobChanged(): void {
  for (const fn of listeners) fn();
}
