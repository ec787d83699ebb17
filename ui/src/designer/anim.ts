// What a layer's animations make of it at a moment (`animState`). Until animations are drawn
// every layer shows its resting state at every moment.

import type { DesignLayer } from "./types";

export interface AnimState {
  dx: number; dy: number; sx: number; sy: number; rot: number; tx: number; ty: number; a: number;
  wipe: { dir: string; e: number } | null;
  chars: number;
  hue: number;
  shine: number;
  shineColor: string;
  glow: number;
  glowColor: string;
  flash: number;
  flashColor: string;
  off: boolean;
}

export const animTypes = [
  "fadein", "slidein", "zoomin", "popin", "dropin", "spinin", "wipein", "typein", "fadeout", "slideout", "zoomout",
  "wipeout", "pulse", "breathe", "blink", "strobe", "shake", "swing", "spin", "bounce", "float", "shine", "glow", "hue",
  "turn", "sway", "flipin", "flipout", "move", "beatpulse", "beatjump", "beatflash", "beatshake", "beatspin",
  "beatswap", "beatcolour", "levelgrow", "levelglow", "levelfade",
];

export function restingState(): AnimState {
  return {
    dx: 0, dy: 0, sx: 1, sy: 1, rot: 0, tx: 0, ty: 0, a: 1, wipe: null, chars: -1, hue: 0,
    shine: -1, shineColor: "", glow: 0, glowColor: "", flash: 0, flashColor: "", off: false,
  };
}

const resting: Readonly<AnimState> = Object.freeze(restingState());

/** The layer's state at moment t (shared and frozen while nothing moves it). */
export function layerAnimState(_layer: DesignLayer, _t: number): Readonly<AnimState> {
  return resting;
}
