// The section's settings as stored under "pattern": their defaults, and the stored value read
// back whatever it holds.

import type { Screen } from "../picker/screen";
import { kinds, type Kind } from "./kinds";

export interface PatternSettings {
  type: Kind;
  colours: string[];
  colSecs: number;
  moveSecs: number;
  modW: number;
  modH: number;
  cabW: number;
  cabH: number;
  mapSecs: number;
  stepSecs: number;
  tcStart: string;
  badge: boolean;
  /** Unticked screens and full-length formats, by their keys (below). */
  off: Record<string, boolean>;
  /** The user's own screens. */
  own: Screen[];
}

/** The colours of the colour fields, in the order they are kept and drawn. */
export const colourNames = ["red", "green", "blue", "white"] as const;

export function defaultPattern(): PatternSettings {
  return {
    type: "test", colours: ["red", "green", "blue"], colSecs: 5, moveSecs: 10, modW: 80, modH: 80, cabW: 0, cabH: 0,
    mapSecs: 0, stepSecs: 5, tcStart: "10:00:00:00", badge: true, off: {}, own: [],
  };
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

/** Returns the settings a stored value gives: each member of the right type is taken, the rest keep their defaults. */
export function readPattern(stored: unknown): PatternSettings {
  const p = defaultPattern();
  if (!isObject(stored)) return p;
  for (const key of ["colSecs", "moveSecs", "modW", "modH", "cabW", "cabH", "mapSecs", "stepSecs"] as const) {
    const v = stored[key];
    if (typeof v === "number" && Number.isFinite(v)) p[key] = v;
  }
  if (typeof stored.type === "string" && (kinds as readonly string[]).includes(stored.type)) p.type = stored.type as Kind;
  if (Array.isArray(stored.colours)) p.colours = colourNames.filter((c) => (stored.colours as unknown[]).includes(c));
  if (typeof stored.tcStart === "string") p.tcStart = stored.tcStart;
  if (typeof stored.badge === "boolean") p.badge = stored.badge;
  if (isObject(stored.off)) for (const [k, v] of Object.entries(stored.off)) if (v === true) p.off[k] = true;
  if (Array.isArray(stored.own)) {
    p.own = stored.own.filter((s): s is Screen => isObject(s) && typeof s.w === "number" && typeof s.h === "number")
      .map((s) => ({ ...s, venue: "", screen: String(s.screen ?? ""), on: true }));
  }
  return p;
}

/** Returns the key that unticks a screen: venue, board name and size. */
export function screenOffKey(s: Screen): string {
  return `${s.venue}|${s.screen}|${s.w}x${s.h}`;
}

/** Returns the key that unticks a full-length format of a venue. */
export function fullOffKey(venue: string, name: string): string {
  return `360|${venue}|${name}`;
}
