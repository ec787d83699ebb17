// "My default": the ticks the page starts with, and whether the ticks equal it.

import { fullKey, type FullLengths } from "./fulllength";
import { isSlot, screenKey, type Screen } from "./screen";

export interface MyDefault { screens: string[]; full: string[] }

/** Returns the ticks as a default: each ticked venue board's key once, and the ticked full lengths. */
export function makeDefault(list: Screen[], ticked: Record<string, boolean>): MyDefault {
  const screens = [...new Set(list.filter((s) => !isSlot(s) && s.on).map(screenKey))];
  return { screens, full: Object.keys(ticked).filter((k) => ticked[k]) };
}

/** Ticks exactly the default's boards and full lengths; slots are unticked. Returns the new full-length ticks. */
export function applyDefault(list: Screen[], d: MyDefault): Record<string, boolean> {
  const keys = new Set(d.screens);
  for (const s of list) s.on = !isSlot(s) && keys.has(screenKey(s));
  return Object.fromEntries(d.full.map((k) => [k, true]));
}

function sameSet(a: Set<string>, b: Set<string>): boolean {
  return a.size === b.size && [...a].every((k) => b.has(k));
}

/** Returns whether the ticks equal the default, counting only keys still in the list. */
export function ticksEqualDefault(list: Screen[], defs: FullLengths, ticked: Record<string, boolean>, d: MyDefault): boolean {
  const present = new Set(list.filter((s) => !isSlot(s)).map(screenKey));
  const fullPresent = new Set(Object.entries(defs).flatMap(([v, fs]) => fs.map((f) => fullKey(v, f.name))));
  const now = makeDefault(list, ticked);
  return sameSet(new Set(now.screens), new Set(d.screens.filter((k) => present.has(k))))
    && sameSet(new Set(now.full.filter((k) => fullPresent.has(k))), new Set(d.full.filter((k) => fullPresent.has(k))));
}
