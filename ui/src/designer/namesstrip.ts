// The names scroller's layout (`namesStrip`): the style layer, the separator, every item's place
// on one long strip; the window it is built at; its timing; and the speed slider's scale.
// Measuring is passed in so the layout runs without a page.

import { namesOf } from "./namesfile";
import type { DesignDoc, DesignLayer } from "./types";

export interface Box { x: number; y: number; w: number; h: number }

/** How the page measures: a name's width in a text layer's look, a text's ascent, a layer's box. */
export interface NamesMeasure {
  nameWidth(style: DesignLayer, name: string): number;
  ascent(style: DesignLayer): number;
  box(layer: DesignLayer): Box;
}

export interface StripItem {
  /** The name, or null for a separator. */
  name: string | null;
  x: number;
  width: number;
  cell: number;
}

export interface Separator { layers: DesignLayer[]; x0: number; width: number }

export interface NamesStrip {
  style: DesignLayer | null;
  baseline: number;
  sep: Separator | null;
  items: StripItem[];
  length: number;
  gap: number;
  loop: boolean;
  buildable: boolean;
}

/** The text layer whose look the names copy: the chosen one, else the first text layer. */
export function styleLayer(doc: DesignDoc): DesignLayer | null {
  const chosen = doc.layers[doc.names.layer];
  if (chosen?.type === "text") return chosen;
  return doc.layers.find((l) => l.type === "text") ?? null;
}

export function namesStrip(doc: DesignDoc, m: NamesMeasure): NamesStrip {
  const style = styleLayer(doc);
  const names = namesOf(doc.names.text);
  const { gap, loop } = doc.names;
  let sep: Separator | null = null;
  const others = doc.layers.filter((l) => l !== style);
  if (doc.names.sep && others.length) {
    const boxes = others.map((l) => m.box(l));
    const x0 = Math.min(...boxes.map((b) => b.x));
    const right = Math.max(...boxes.map((b) => b.x + b.w));
    sep = { layers: others, x0, width: Math.max(1, right - x0) };
  }
  const items: StripItem[] = [];
  let x = 0;
  const push = (name: string | null, width: number) => {
    items.push({ name, x, width, cell: width + gap });
    x += width + gap;
  };
  if (style) {
    names.forEach((name, i) => {
      push(name, m.nameWidth(style, name));
      if (sep && (loop || i < names.length - 1)) push(null, sep.width);
    });
  }
  return {
    style, baseline: style ? style.y + m.ascent(style) : 0, sep, items,
    length: Math.max(1, Math.round(x)), gap, loop, buildable: !!style && names.length > 0,
  };
}

/** The index of the first item whose cell reaches past x (items.length when none). */
export function firstItemFrom(items: StripItem[], x: number): number {
  let [lo, hi] = [0, items.length];
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (items[mid].x + items[mid].cell <= x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** An item to draw at picture position q. */
export interface Placed { item: StripItem; q: number }

/** The items that reach into picture columns from..to (widened by H each side) at an offset. */
export function itemsInRange(strip: NamesStrip, offset: number, from: number, to: number, H: number, loop: boolean): Placed[] {
  const [a, b] = [from - H, to + H];
  const out: Placed[] = [];
  const L = strip.length;
  const copies = loop ? [Math.floor((a + offset) / L), Math.floor((b + offset) / L)] : [0, 0];
  for (let k = copies[0]; k <= copies[1]; k++) {
    const shift = k * L - offset;
    for (let i = firstItemFrom(strip.items, a - shift); i < strip.items.length; i++) {
      const item = strip.items[i];
      if (item.x + shift > b) break;
      out.push({ item, q: item.x + shift });
    }
  }
  return out;
}

/** A ticked converter screen, as far as the window needs it. */
export interface TickedScreen { w: number; h: number; content?: string }

/** The width the crawl is built at: the widest screen that takes scrolling videos, at height H. */
export function namesWindow(screens: TickedScreen[], H: number): number {
  const usable = screens.filter((s) => s.content !== "static" && s.h > 0);
  const w = usable.length ? Math.max(...usable.map((s) => (s.w * H) / s.h)) : (13408 * H) / 80;
  const even = Math.ceil(w / 2) * 2;
  return Math.min(32768, Math.max(16, even));
}

/** The strip's offset at t seconds. */
export function namesOffset(t: number, speed: number, length: number, window: number, loop: boolean): number {
  const d = t * speed;
  return loop ? d % length : (d % (length + window)) - window;
}

/** The clip's length in seconds. */
export function namesClipSeconds(length: number, window: number, speed: number, loop: boolean): number {
  return loop ? Math.max(1, Math.round(length / speed)) : Math.ceil((length + window) / speed);
}

const [lnLo, lnHi] = [Math.log(10), Math.log(1000)];

/** The slider position 0..1000 of a speed. */
export function speedToSlider(speed: number): number {
  return Math.round(((Math.log(speed) - lnLo) / (lnHi - lnLo)) * 1000);
}

/** The speed of a slider position: whole below 100 px/s, a multiple of 5 from there. */
export function sliderToSpeed(position: number): number {
  const v = Math.exp(lnLo + (position / 1000) * (lnHi - lnLo));
  return v < 100 ? Math.round(v) : Math.round(v / 5) * 5;
}

/** A time as the panel reads it. */
export function namesTime(s: number): string {
  if (s < 90) return `${s} s`;
  if (s < 5400) return `${Math.round(s / 60)} min`;
  return `${(s / 3600).toFixed(1)} hours`;
}

/** The speed slider's text. */
export function namesSpeedText(strip: NamesStrip, speed: number, H: number, window: number, hasNames: boolean): string {
  let text = `${speed} px/s at ${H} px high · each name is on the ${window} px ribbon for ${namesTime(Math.round(window / speed))}`;
  if (!hasNames) return text;
  const clip = namesClipSeconds(strip.length, window, speed, strip.loop);
  text += ` · the clip is ${namesTime(clip)} (${strip.length} px of names)`;
  if (clip > 3600) text += ". That’s over the 60 minute limit: speed it up or split the list.";
  return text;
}

/** The speeds the server takes. */
export const namesSpeedRange = [5, 2000] as const;

export const namesRefusals = {
  video: "A names scroller can’t have a video in it. Hide or delete the video layer, or pick another way to build.",
  style: "Add a text layer first: the names copy its font, size and colour.",
  names: "Add some names first, one per line, or load a file of them.",
};

/** Why the design can't be built as names, or "" when it can. */
export function namesBuildRefusal(doc: DesignDoc, strip: NamesStrip): string {
  if (doc.layers.some((l) => l.type === "video" && !l.hidden)) return namesRefusals.video;
  if (!strip.style) return namesRefusals.style;
  return strip.buildable ? "" : namesRefusals.names;
}

/** The strip's columns in pieces of at most 8192 px, left to right. */
export function namesChunks(length: number): [x: number, w: number][] {
  const out: [number, number][] = [];
  for (let x = 0; x < length; x += 8192) out.push([x, Math.min(8192, length - x)]);
  return out;
}
