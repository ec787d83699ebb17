// What the music panel does to the design: a new track's analysis, the clip's start in the
// track, timecode, markers and the cue-list paste.

import type { MusicInfo } from "./beats";
import { clipLengths, isValidTimecode } from "./doc";
import { setLoop } from "./scroll";
import { framesToTimecode, timecodeRefusal, typedTime, type TcRate } from "./timecode";
import type { DesignDoc, Marker } from "./types";

const round3 = (v: number) => Math.round(v * 1000) / 1000;

function sortMarks(doc: DesignDoc): void {
  doc.marks.sort((a, b) => a.t - b.t);
}

/** Takes a new track's analysis into the design. */
export function useTrack(doc: DesignDoc, info: MusicInfo): void {
  doc.music = { path: info.path, name: info.name, from: 0, embed: doc.music?.embed ?? false };
  doc.tempo.on = false;
  if (info.bpm > 0) doc.tempo.bpm = Math.min(300, Math.max(20, info.bpm));
  if (info.ltc) doc.tc = { on: true, start: info.ltc.start, fromMusic: true };
  for (const m of info.marks ?? []) {
    if (!doc.marks.some((k) => k.name === m.name && k.t === m.t)) doc.marks.push({ t: m.t, name: m.name });
  }
  sortMarks(doc);
  if (doc.loop > info.dur) setLoop(doc, Math.max(1, Math.floor(info.dur)));
}

/**
 * Removes the track. A clip length only music allows goes back to 30 s (speed kept) when
 * timecode is off, as switching timecode off does: a length not on the list and nothing that
 * allows it would be reset on the next load.
 */
export function removeMusic(doc: DesignDoc): void {
  delete doc.music;
  if (!doc.tc.on && !clipLengths.includes(doc.loop)) setLoop(doc, 30);
}

/** Sets where the clip starts in the track; the markers move with it. */
export function setFrom(doc: DesignDoc, value: number, info: MusicInfo | null): void {
  if (!doc.music || !Number.isFinite(value)) return;
  const top = info ? Math.max(0, info.dur - 1) : Infinity;
  const from = round3(Math.max(0, Math.min(top, value)));
  const shift = doc.music.from - from;
  doc.music.from = from;
  for (const m of doc.marks) m.t = Math.max(0, round3(m.t + shift));
  if (doc.tc.fromMusic && info?.ltc) {
    const l = info.ltc;
    doc.tc.start = framesToTimecode(l.frames + Math.round(from * l.rate), { fps: l.fps, rate: l.rate, drop: l.drop });
  }
}

/** Makes the clip as long as the rest of the track. */
export function clipToTrack(doc: DesignDoc, info: MusicInfo): void {
  setLoop(doc, Math.max(1, Math.min(3600, Math.floor(info.dur - (doc.music?.from ?? 0)))));
}

/** Sets a typed timecode start; returns the refusal, or "" when taken. */
export function setTcStart(doc: DesignDoc, text: string): string {
  if (!isValidTimecode(text)) return timecodeRefusal;
  doc.tc.start = text.trim();
  doc.tc.fromMusic = false;
  return "";
}

/** Switches timecode on or off; off, a length only timecode allowed goes back to 30 s. */
export function setTcOn(doc: DesignDoc, on: boolean): void {
  doc.tc.on = on;
  if (!on && !doc.music && !clipLengths.includes(doc.loop)) setLoop(doc, 30);
}

/** Adds a marker at the moment. */
export function markHere(doc: DesignDoc, t: number): void {
  doc.marks.push({ t: round3(t), name: `Marker ${doc.marks.length + 1}` });
  sortMarks(doc);
}

function unquote(s: string): string {
  return s.replace(/^["'“‘]/, "").replace(/["'”’]$/, "");
}

/** Reads a pasted cue list into the markers; returns how many were added and how many lines were not read. */
export function pasteCues(doc: DesignDoc, text: string, r: TcRate): { added: number; bad: number } {
  let [added, bad] = [0, 0];
  for (const line of text.split(/\r?\n/)) {
    if (!line.trim()) continue;
    const m = /^\s*(\S+?),?(?:[\s,;]+(.*))?$/.exec(line);
    const t = m ? typedTime(m[1], doc.tc.start, r) : null;
    if (t === null || !Number.isFinite(t)) {
      bad++;
      continue;
    }
    const name = unquote((m![2] ?? "").trim()).slice(0, 60);
    const mark: Marker = { t: Math.max(0, t), name: name || `Marker ${doc.marks.length + 1}` };
    doc.marks.push(mark);
    added++;
  }
  sortMarks(doc);
  return { added, bad };
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** The note after a paste. */
export function pasteNote(added: number, bad: number): string {
  return plural(added, "marker") + " added" + (bad ? `, ${plural(bad, "line")} without a time I could read` : "") + ".";
}

/** Taps of "Tap tempo": the bpm once four taps are in. */
export class TapTempo {
  taps: number[] = [];

  /** Takes a tap at now (seconds); returns the interval once there are four taps, else null. */
  tap(now: number): number | null {
    if (this.taps.length && now - this.taps[this.taps.length - 1] > 2) this.taps = [];
    this.taps.push(now);
    if (this.taps.length > 12) this.taps.shift();
    const n = this.taps.length;
    return n >= 4 ? (this.taps[n - 1] - this.taps[0]) / (n - 1) : null;
  }

  label(bpm: number): string {
    const n = this.taps.length;
    return n >= 4 ? `Tap tempo (${bpm})` : "Tap tempo" + (n ? " " + ".".repeat(n) : "");
  }
}
