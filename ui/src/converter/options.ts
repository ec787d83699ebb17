// The conversion options a request carries, built from the settings and the loaded source.

import type { ConvSettings } from "./settings";
import { contentOf, levelOff, type SourceState } from "./source";

export interface Options {
  fps: number;
  duration: number;
  fit: string;
  background: string;
  bitrateMbps: number;
  format: string;
  fileNames: string;
  screenFps: boolean;
  screenLen: boolean;
  timecode: string;
  tcStart: string;
  content: string;
  level: boolean;
  edgePad: boolean;
  crawl: boolean;
}

/** Returns the custom length: the field's seconds, at least 1 (20 when it is no number). */
export function customSeconds(text: string): number {
  const n = Number(text);
  return Number.isFinite(n) && text.trim() !== "" ? Math.max(1, n) : 20;
}

/** Returns the length the settings ask for: 30 for Venue spec, 0 for the video's own. */
export function lengthSetting(s: ConvSettings): number {
  if (s.lenChoice === "screen") return 30;
  if (s.lenChoice === "custom") return customSeconds(s.lenCustom);
  return Math.max(0, Number(s.lenChoice) || 0);
}

/** Returns the bitrate: the larger of 1 and the field's value, 10 when empty. */
export function bitrateOf(text: string): number {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? 10 : Math.max(1, n);
}

export function optionsFrom(s: ConvSettings, src: SourceState): Options {
  const cur = src.current;
  const crawl = cur?.crawl === true;
  const fit = crawl && s.fit !== "asis" ? "center" : s.fit;
  const fps = s.fps === "screen" ? 0 : Math.max(0, Number(s.fps) || 0);
  return {
    fps,
    duration: lengthSetting(s),
    fit,
    background: src.background,
    bitrateMbps: bitrateOf(s.bitrate),
    format: s.types.join("+"),
    fileNames: s.fileNames,
    screenFps: s.fps === "screen",
    screenLen: s.lenChoice === "screen",
    timecode: cur?.tcStart ? "all" : s.tc,
    tcStart: cur?.tcStart ? cur.tcStart : s.tcStart.trim(),
    content: contentOf(src) ?? "static",
    level: s.fit !== "asis" && levelOff(cur) && src.levelBox,
    edgePad: cur?.edgePad === true,
    crawl,
  };
}
