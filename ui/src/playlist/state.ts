// The working playlist: kept in the page's storage under "playlist", read once and written again
// after every change; its ids, its fresh form and its listeners.

import { getSetting, setSetting } from "../settings";
import { presets } from "./presets";

export interface PlMatch { name: string; date: string; kickoff: string }
export interface PlPeriod { id: string; name: string; start: number; seconds: number; fill: boolean }
export interface PlSponsor {
  id: string;
  name: string;
  client: string;
  seconds: number;
  colour: string;
  /** Screen name → video path. */
  files: Record<string, string>;
  /** Period id → booked count. */
  spots: Record<string, number>;
}

export interface WorkingPlaylist {
  match: PlMatch;
  /** The key of the chosen venue group. */
  venue: string;
  /** The names of the venue's screens unticked under "Runs on". */
  skip?: string[];
  periods: PlPeriod[];
  sponsors: PlSponsor[];
}

export const storageKey = "playlist";

// Ids are a prefix and a counter in base 36 that starts at the page's load time.
let counter = Date.now();

/** Returns a new id: "p" for periods, "s" for sponsors. */
export function newId(prefix: "p" | "s"): string {
  return prefix + (counter++).toString(36);
}

/** Returns a preset's periods with new ids, every one filled. */
export function presetPeriods(key: string): PlPeriod[] {
  const preset = presets.find((p) => p.key === key) ?? presets[0];
  return preset.periods.map(([name, start, minutes]) => ({ id: newId("p"), name, start, seconds: minutes * 60, fill: true }));
}

/** Returns a fresh working playlist: no match, venue or sponsors, the football periods. */
export function freshPlaylist(): WorkingPlaylist {
  return { match: { name: "", date: "", kickoff: "" }, venue: "", periods: presetPeriods("football"), sponsors: [] };
}

const str = (v: unknown): string => (typeof v === "string" ? v : "");
const num = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : Number(v) || 0);
const obj = (v: unknown): Record<string, any> => (v && typeof v === "object" && !Array.isArray(v) ? v as Record<string, any> : {});
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

function textMap(v: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, x] of Object.entries(obj(v))) if (typeof x === "string") out[k] = x;
  return out;
}

function countMap(v: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  for (const [k, x] of Object.entries(obj(v))) if (num(x) > 0) out[k] = Math.round(num(x));
  return out;
}

/** Returns a stored value as a working playlist, every member of the right type (a broken value reads as fresh). */
export function readStored(value: unknown): WorkingPlaylist {
  const v = obj(value);
  if (!("periods" in v) && !("sponsors" in v)) return freshPlaylist();
  const m = obj(v.match);
  const skip = list(v.skip).filter((s): s is string => typeof s === "string");
  return {
    match: { name: str(m.name), date: str(m.date), kickoff: str(m.kickoff) },
    venue: str(v.venue),
    ...(skip.length ? { skip } : {}),
    periods: list(v.periods).map((x) => obj(x)).map((p) => ({
      id: str(p.id) || newId("p"), name: str(p.name), start: num(p.start), seconds: Math.max(0, num(p.seconds)), fill: p.fill === true,
    })),
    sponsors: list(v.sponsors).map((x) => obj(x)).map((s) => ({
      id: str(s.id) || newId("s"), name: str(s.name), client: str(s.client), seconds: Math.max(0, num(s.seconds)),
      colour: str(s.colour), files: textMap(s.files), spots: countMap(s.spots),
    })),
  };
}

let doc: WorkingPlaylist | null = null;

/** Returns the working playlist, read from the storage the first time. */
export function working(): WorkingPlaylist {
  doc ??= readStored(getSetting<unknown>(storageKey, null));
  return doc;
}

/** Replaces the working playlist (a new or an opened one); the caller stores it. */
export function replaceWorking(next: WorkingPlaylist): void {
  doc = next;
}

const listeners: (() => void)[] = [];

/** Calls fn after every change of the working playlist. */
export function onWorkingChange(fn: () => void): void {
  listeners.push(fn);
}

/** Stores the working playlist after a change and tells the listeners. */
export function storeWorking(): void {
  setSetting(storageKey, working());
  for (const fn of listeners) fn();
}
