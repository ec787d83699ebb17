// Which build controls the design shows, and what they read.

import { clipLengths } from "./doc";
import type { DesignDoc } from "./types";

/** Whether the design moves by itself: music, effects, or a visible layer that animates, scrolls on its own or is a video. */
export function isAnimated(doc: DesignDoc): boolean {
  if (doc.music || doc.fx.length) return true;
  return doc.layers.some((l) => !l.hidden && (l.anims.length > 0 || l.scroll?.mode === "own"
    || (l.scroll?.mode === "still" && doc.mode === "scrolling") || l.type === "video"));
}

/** Whether any visible layer stays still or scrolls on its own, so frames need their number. */
export function hasOwnScroll(doc: DesignDoc): boolean {
  return doc.layers.some((l) => !l.hidden && l.scroll !== undefined);
}

/** The build button's text. */
export function buildLabel(doc: DesignDoc): string {
  if (doc.canvas === "ribbons") {
    const n = doc.ribbons.length;
    return `Build ${n} ${doc.mode === "scrolling" ? "scrolling " : ""}ribbon${n === 1 ? "" : "s"} and send to Batch convert`;
  }
  if (doc.mode === "names") return "Build names scroller";
  if (doc.mode === "scrolling") return "Build scrolling ribbon";
  return isAnimated(doc) ? "Build animated ribbon" : "Build static ribbon";
}

/** Which build controls show. */
export function shownControls(doc: DesignDoc): { scroll: boolean; length: boolean; names: boolean } {
  const scrolling = doc.mode === "scrolling";
  return { scroll: scrolling, length: scrolling || isAnimated(doc), names: doc.mode === "names" && doc.canvas === "tile" };
}

function clockText(s: number): string {
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

/** The clip lengths offered: the fixed ones, and the design's own when music or timecode allow it. */
export function lengthChoices(doc: DesignDoc): [value: number, label: string][] {
  const list: [number, string][] = clipLengths.map((s) => [s, `${s} s`]);
  if (!clipLengths.includes(doc.loop)) list.push([doc.loop, `${doc.loop} s (${clockText(doc.loop)})`]);
  return list;
}

/** The size text under the stage. */
export function sizeText(doc: DesignDoc, zoom: number, repeats = doc.repeats): string {
  const z = `zoom ${Math.round(zoom * 100)}%`;
  if (doc.canvas === "tile") return `Tile ${doc.w} × ${doc.h} px, background colour edge to edge · ${z}`;
  const head = repeats > 1 ? `One of ${repeats} repeats, ` : "The whole run, ";
  return head + `${doc.w.toLocaleString()} × ${doc.h} px · ${z}`;
}
