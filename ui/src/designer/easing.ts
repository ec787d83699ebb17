// The easing curves and the page's repeatable pseudo-random numbers.

export const easeOut = (e: number): number => 1 - (1 - e) ** 3;
export const easeIn = (e: number): number => e ** 3;
export const easeInOut = (e: number): number => (e < 0.5 ? 4 * e ** 3 : 1 - (2 - 2 * e) ** 3 / 2);
export const easeBack = (e: number): number => 1 + 2.70158 * (e - 1) ** 3 + 1.70158 * (e - 1) ** 2;

export function easeBounce(e: number): number {
  const k = 7.5625;
  if (e < 1 / 2.75) return k * e * e;
  if (e < 2 / 2.75) return k * (e - 1.5 / 2.75) ** 2 + 0.75;
  if (e < 2.5 / 2.75) return k * (e - 2.25 / 2.75) ** 2 + 0.9375;
  return k * (e - 2.625 / 2.75) ** 2 + 0.984375;
}

/**
 * A number in [0, 1) fixed by (i, j). The second product is formed in double precision and
 * then reduced to 32 bits (not as a 32-bit integer product): built files and previews depend
 * on these exact values.
 */
export function hash01(i: number, j: number): number {
  let n = (i * 374761393 + j * 668265263) | 0;
  n = ((n ^ (n >>> 13)) * 1274126177) | 0;
  return ((n ^ (n >>> 16)) >>> 0) / 4294967296;
}

/** A period of p seconds snapped so a clip of loop seconds holds a whole number of them. */
export function snapPeriod(p: unknown, loop: number): number {
  const every = typeof p === "number" && Number.isFinite(p) && p !== 0 ? p : 1;
  return loop / Math.max(1, Math.round(loop / Math.max(0.04, every)));
}
