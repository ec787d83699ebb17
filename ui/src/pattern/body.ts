// The pattern as it is sent to the program, built from the stored settings; each kind sends the
// settings it uses.

import type { PatternSettings } from "./settings";

const atLeast0 = (n: number) => Math.max(0, n);
const rounded = (n: number) => (Number.isFinite(n) ? Math.round(n) : 0);

/** Returns the "pattern" member of the preview and start calls. */
export function patternBody(p: PatternSettings): Record<string, unknown> {
  const kind = p.type;
  const noBadge = !p.badge;
  switch (kind) {
    case "modules":
    case "grid":
      return {
        kind, moduleW: rounded(p.modW), moduleH: rounded(p.modH), cabW: atLeast0(rounded(p.cabW)), cabH: atLeast0(rounded(p.cabH)),
        mapSecs: atLeast0(p.mapSecs), noBadge,
      };
    case "deadpixel":
    case "uniform":
      return { kind, stepSecs: atLeast0(p.stepSecs), noBadge: true };
    case "test":
      return { kind, colours: [...p.colours], colourSecs: atLeast0(p.colSecs), moveSecs: atLeast0(p.moveSecs), noBadge };
    default:
      return { kind, mapSecs: atLeast0(p.mapSecs), tcStart: kind === "sync" ? p.tcStart.trim() : "", noBadge };
  }
}
