// Scrolling: each frame's offset, the speed control and its text.

import type { DesignDoc } from "./types";

/** The length a scroll runs along: the height for up and down, else the width. */
export function scrollLength(doc: DesignDoc): number {
  return doc.dir === "up" || doc.dir === "down" ? doc.h : doc.w;
}

/** The design's offset in frame f of frames: canvas column x + x shows at picture column x. */
export function scrollOffset(doc: DesignDoc, f: number, frames: number): { x: number; y: number } {
  if (doc.mode !== "scrolling") return { x: 0, y: 0 };
  const L = scrollLength(doc);
  let s = Math.round((f * doc.moves * L) / frames) % L;
  if (doc.dir === "right" || doc.dir === "down") s = (L - s) % L;
  return doc.dir === "up" || doc.dir === "down" ? { x: 0, y: s } : { x: s, y: 0 };
}

/** The fastest scroll in px/s. */
export function topSpeed(doc: DesignDoc): number {
  return doc.dir === "up" || doc.dir === "down" ? 2 * doc.h : 1000;
}

export const bottomSpeed = 2;

/** The most whole passes a seamless clip can make. */
export function maxMoves(doc: DesignDoc): number {
  return Math.max(1, Math.floor((topSpeed(doc) * doc.loop) / scrollLength(doc)));
}

/** The speed the slider shows when not seamless. */
export function sliderSpeed(doc: DesignDoc): number {
  return Math.min(topSpeed(doc), Math.max(bottomSpeed, (doc.moves * scrollLength(doc)) / doc.loop));
}

/** The slider: its range and position (moves when seamless, a logarithmic speed otherwise). */
export function speedSlider(doc: DesignDoc): { min: number; max: number; step: number; value: number } {
  if (doc.seamless) return { min: 1, max: maxMoves(doc), step: 1, value: Math.min(maxMoves(doc), Math.max(1, Math.round(doc.moves))) };
  const [lo, hi] = [Math.log(bottomSpeed), Math.log(topSpeed(doc))];
  return { min: 0, max: 1000, step: 1, value: Math.round(((Math.log(sliderSpeed(doc)) - lo) / (hi - lo)) * 1000) };
}

/** Sets "moves" from a slider position. */
export function setFromSlider(doc: DesignDoc, position: number): void {
  if (doc.seamless) {
    doc.moves = Math.min(maxMoves(doc), Math.max(1, Math.round(position)));
    return;
  }
  const [lo, hi] = [Math.log(bottomSpeed), Math.log(topSpeed(doc))];
  const raw = Math.exp(lo + (position / 1000) * (hi - lo));
  const speed = raw < 10 ? Math.round(raw * 10) / 10 : Math.round(raw);
  doc.moves = (speed * doc.loop) / scrollLength(doc);
}

/** Snaps "moves" to whole passes when seamless. */
export function snapMoves(doc: DesignDoc): void {
  if (doc.seamless) doc.moves = Math.min(maxMoves(doc), Math.max(1, Math.round(doc.moves)));
}

/** A new clip length keeps the speed. */
export function setLoop(doc: DesignDoc, loop: number): void {
  const speed = (doc.moves * scrollLength(doc)) / doc.loop;
  doc.loop = loop;
  doc.moves = (speed * loop) / scrollLength(doc);
  snapMoves(doc);
}

function speedNumber(v: number): string {
  return v < 10 ? v.toFixed(1) : String(Math.round(v));
}

function plural(n: number, unit: string): string {
  return n === 1 ? unit : unit + "s";
}

/** The text under the speed slider; repeats is how many times the design repeats along a run. */
export function speedText(doc: DesignDoc, repeats = doc.repeats): string {
  const vertical = doc.dir === "up" || doc.dir === "down";
  const venue = doc.canvas === "ribbons";
  const unit = vertical ? (venue ? "ribbon height" : "tile height") : !venue ? "tile" : repeats > 1 ? "repeat" : "whole run";
  const speed = doc.seamless ? (doc.moves * scrollLength(doc)) / doc.loop : sliderSpeed(doc);
  const head = `${speedNumber(speed)} px/s at ${doc.h} px high · `;
  if (!doc.seamless) {
    const moves = Math.round(doc.moves * 100) / 100;
    return head + `${moves} ${plural(moves, unit)} per ${doc.loop} s clip, so it jumps back at the end of each loop. Tick Seamless loop to fix that.`;
  }
  const text = head + `${doc.moves} ${plural(doc.moves, unit)} per ${doc.loop} s clip, so it loops seamlessly`;
  if (doc.moves !== 1) return text + ".";
  const how = venue && !vertical ? "repeat the design more times along the run, or pick a longer clip, to crawl slower."
    : doc.loop < 120 ? "pick a longer clip, or untick Seamless loop, to crawl slower." : "untick Seamless loop to crawl slower.";
  return text + `. That’s the slowest a ${doc.loop} s clip can go: ` + how;
}
