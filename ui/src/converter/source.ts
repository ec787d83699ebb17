// The loaded source: what the probe found and the flags a designer's clip carries, with the
// choices that go back to their defaults at every load (content, level box, background colour).

import type { LevelInfo, ProbeAnswer, ScrollInfo, VideoInfo } from "../routes";
export type { LevelInfo, ProbeAnswer, ScrollInfo, VideoInfo } from "../routes";

export interface Source {
  info: VideoInfo;
  scroll: ScrollInfo | null;
  level: LevelInfo | null;
  crawl: boolean;
  edgePad: boolean;
  /** The timecode start a designer's clip carries, else "". */
  tcStart: string;
  /** Facts the section that made the clip adds to the probe's. */
  madeFacts: string[];
}

export interface SourceState {
  current: Source | null;
  /** The "background" of the last load, "" before any. */
  autoBackground: string;
  /** The picker's colour. */
  background: string;
  /** "auto", "scrolling" or "static". */
  contentChoice: string;
  /** "Line up the repeated logos". */
  levelBox: boolean;
}

export const source: SourceState = {
  current: null,
  autoBackground: "",
  background: "#000000",
  contentChoice: "auto",
  levelBox: true,
};

/** Takes a probe answer as the source; a cancelled answer changes nothing. Returns whether it took it. */
export function takeSource(state: SourceState, answer: ProbeAnswer | null | undefined): boolean {
  if (!answer || answer.cancelled || !answer.info) return false;
  state.current = {
    info: answer.info,
    scroll: answer.scroll ?? null,
    level: answer.level ?? null,
    crawl: answer.crawl === true,
    edgePad: answer.edgePad === true,
    tcStart: typeof answer.tc === "string" ? answer.tc : "",
    madeFacts: [],
  };
  state.autoBackground = answer.background || "#000000";
  state.background = state.autoBackground;
  state.contentChoice = "auto";
  state.levelBox = true;
  return true;
}

/** Returns the job's content kind: none without a source, else the choice with Auto resolved. */
export function contentOf(state: SourceState): string | null {
  if (!state.current) return null;
  if (state.contentChoice !== "auto") return state.contentChoice;
  return state.current.scroll?.scrolling ? "scrolling" : "static";
}

/** The level check ran and found the repeated logos out of line. */
export function levelOff(s: Source | null): boolean {
  return !!s?.level?.checked && !s.level.level;
}

const listeners: (() => void)[] = [];

/** Calls fn after every load of a source. */
export function onSourceLoaded(fn: () => void): void {
  listeners.push(fn);
}

/** Takes the answer as the source and lets the cards follow; adjust sets what the loader chose before they do. */
export function loadSource(answer: ProbeAnswer | null | undefined, adjust?: (s: SourceState) => void): void {
  if (!takeSource(source, answer)) return;
  adjust?.(source);
  for (const fn of listeners) fn();
}

export function jobContent(): string | null {
  return contentOf(source);
}
