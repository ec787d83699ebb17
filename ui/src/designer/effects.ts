// Effects over the whole ribbon. Until they are drawn a finished picture stays as it is.

import type { DesignDoc } from "./types";

export const fxTypes = [
  "fadein", "fadeout", "flash", "strobe", "blackout", "glitch", "rgb", "shake", "invert", "tint", "sweep", "sparkle",
  "scan", "noise", "beatflash", "beatpump", "beatstrobe", "beatblack", "beatcolour", "beatglitch", "beatshake",
  "beatrgb", "beatsweep", "levelbright", "levelmeter", "levelvu",
];

/** One stretch of a picture: columns dx..dx + dw show run positions pw..pw + ww. */
export interface FxSection { dx: number; dw: number; pw: number; ww: number }

/** Draws the design's effects over a finished picture of it. */
export function applyEffects(_doc: DesignDoc, _ctx: CanvasRenderingContext2D, _pw: number, _ph: number, _t: number, _x: number, _y: number,
  _sections: FxSection[], _redraw: (ctx: CanvasRenderingContext2D, shift: number) => void, _runLength: number): void {}
