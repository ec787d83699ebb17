// Readers for values of stored documents: each returns the value when it has the right shape,
// else the fallback, so a hand-edited or old file never reaches the drawing code malformed.

export type Obj = Record<string, unknown>;

export function isObj(v: unknown): v is Obj {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

/** Returns v as an object; anything else becomes an empty one. */
export function obj(v: unknown): Obj {
  return isObj(v) ? v : {};
}

export function finite(v: unknown): v is number {
  return typeof v === "number" && Number.isFinite(v);
}

export function num(v: unknown, fallback: number): number {
  return finite(v) ? v : fallback;
}

export function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/** A finite number limited to lo..hi, else the fallback. */
export function numIn(v: unknown, lo: number, hi: number, fallback: number): number {
  return finite(v) ? clamp(v, lo, hi) : fallback;
}

export function bool(v: unknown, fallback: boolean): boolean {
  return typeof v === "boolean" ? v : fallback;
}

export function str(v: unknown, fallback: string): string {
  return typeof v === "string" ? v : fallback;
}

export function oneOf<T extends string>(v: unknown, options: readonly T[], fallback: T): T {
  return options.includes(v as T) ? (v as T) : fallback;
}

const hex6 = /^#[0-9a-fA-F]{6}$/;

/** A colour: "#" and six hex digits, else the fallback. */
export function colour(v: unknown, fallback: string): string {
  return typeof v === "string" && hex6.test(v) ? v : fallback;
}

export function isColour(v: unknown): v is string {
  return typeof v === "string" && hex6.test(v);
}

/**
 * Returns the defaults with each stored value kept when it has the default's type (and, for
 * numbers, is finite).
 */
export function overDefaults<T extends object>(stored: unknown, defaults: T): T {
  const from = obj(stored);
  const out = { ...defaults } as Record<string, unknown>;
  for (const [key, def] of Object.entries(defaults)) {
    const v = from[key];
    if (typeof v === typeof def && (typeof v !== "number" || Number.isFinite(v))) out[key] = v;
  }
  return out as T;
}
