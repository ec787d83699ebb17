// The spec checks of the loaded video against each board, and the spec box that merges them.

import type { JobSettings, SpecLine } from "../picker/job";
import { resolve } from "../picker/resolve";
import { isSlot, label, type Screen } from "../picker/screen";
import { plural } from "../text";

const close = (a: number, b: number): boolean => Math.abs(a - b) <= 0.01;
const whole = (x: number): boolean => close(x, Math.round(x));

/** Returns the number with at most three decimals. */
export function num(n: number): string {
  return String(Math.round(n * 1000) / 1000);
}

/** What the checks read of the loaded video. */
export interface Facts { fps: number; height: number; duration: number }

/** Returns a board's spec warnings and notes for the loaded video (none without one). */
export function specLines(s: Screen, job: JobSettings, v: Facts | null): SpecLine[] {
  if (!v) return [];
  const out: SpecLine[] = [];
  const warn = (text: string) => out.push({ text, warning: true });
  const note = (text: string) => out.push({ text, warning: false });
  const r = resolve(s, job);
  const vf = v.fps > 0 ? v.fps : 0;
  const sf = s.fps && s.fps > 0 ? s.fps : 0;
  if (vf && sf && !close(vf, sf)) {
    if (sf / vf >= 2 && whole(sf / vf)) {
      note(`Frame rate: the video is ${num(vf)} fps and the spec is ${num(sf)} fps, so each frame shows ${Math.round(sf / vf)} times. That’s fine, but a ${num(sf)} fps version would move more smoothly.`);
    } else if (vf / sf >= 2 && whole(vf / sf)) {
      note(`Frame rate: the video is ${num(vf)} fps and the spec is ${num(sf)} fps, so some frames are dropped. Usually fine.`);
    } else {
      warn(`Frame rate: the video is ${num(vf)} fps but the spec is ${num(sf)} fps. That doesn’t divide evenly, so movement may judder. Ask for a ${num(sf)} fps version if you can.`);
    }
  }
  if (sf && r.fps > 0 && !close(r.fps, sf)) {
    warn(`Frame rate setting: files will be ${num(r.fps)} fps, but the spec is ${num(sf)} fps. Choose “Venue spec” under Frame rate to match.`);
  }
  if (v.height > 0 && v.height < 0.99 * s.h) {
    const p = Math.round((s.h / v.height - 1) * 100);
    warn(`Height: the video is ${v.height} px tall but the screen is ${s.h} px, so it’s enlarged ${p}% and may look soft. Ask for a ${s.h} px tall version.`);
  }
  if (s.len && s.len > 0 && r.len > 0 && !close(r.len, s.len)) {
    warn(`Length setting: files will be ${num(r.len)} s, but the spec is ${num(s.len)} s. Choose “Venue spec” under Length to match.`);
  }
  const d = v.duration > 0 ? v.duration : 0;
  const n = r.len;
  if (d > 0 && n > 0) {
    if (d > n + 0.05) {
      warn(`Length: the video is ${num(d)} s but the files are ${num(n)} s, so the last ${(d - n).toFixed(1)} s is cut off.`);
    } else if (n / d > 1.02 && Math.abs(n / d - Math.round(n / d)) > 0.02) {
      note(`Length: the ${num(d)} s video doesn’t divide into ${num(n)} s, so the file ends part-way through its ${Math.ceil(n / d)}th play.`);
    }
  }
  return out;
}

/** Returns how the spec box names a board. */
export function boardName(s: Screen): string {
  if (isSlot(s)) return `Custom ${s.w} × ${s.h}`;
  return label(s) || `${s.w} × ${s.h}`;
}

/** Returns the first five names and " and {k} more" for the rest. */
export function someNames(names: string[], shown = 5): string {
  const head = names.slice(0, shown).join(", ");
  return names.length > shown ? `${head} and ${names.length - shown} more` : head;
}

export interface SpecItem extends SpecLine { boards: string[] }

/** Returns the spec lines of the boards with equal texts merged, warnings first. */
export function specItems(boards: Screen[], job: JobSettings, v: Facts | null): SpecItem[] {
  const byText = new Map<string, SpecItem>();
  for (const s of boards) {
    for (const l of specLines(s, job, v)) {
      let item = byText.get(l.text);
      if (!item) byText.set(l.text, (item = { ...l, boards: [] }));
      const name = boardName(s);
      if (!item.boards.includes(name)) item.boards.push(name);
    }
  }
  const items = [...byText.values()];
  return [...items.filter((i) => i.warning), ...items.filter((i) => !i.warning)];
}

/** Returns the spec box's head for the merged lines. */
export function specHead(items: SpecItem[]): string {
  const n = items.filter((i) => i.warning).length;
  if (n === 0) return "✓ This video suits the specs of every ticked screen (frame rate, height and length)";
  return `⚠ ${plural(n, "thing")} in this video ${n > 1 ? "don’t" : "doesn’t"} match the ticked screens’ specs`;
}
