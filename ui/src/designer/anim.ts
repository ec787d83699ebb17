// What a layer's animations make of it at a moment (`animState`): each animation in list order
// changes the state that drawing applies.

import { animTable } from "./animtypes";
import { motion, type BeatKind, type MusicReader } from "./beats";
import { easeBack, easeBounce, easeIn, easeInOut, easeOut, hash01, snapPeriod } from "./easing";
import { layerBox } from "./raster";
import type { DesignLayer, LayerAnim } from "./types";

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

export function restingState(): AnimState {
  return {
    dx: 0, dy: 0, sx: 1, sy: 1, rot: 0, tx: 0, ty: 0, a: 1, wipe: null, chars: -1, hue: 0,
    shine: -1, shineColor: "", glow: 0, glowColor: "", flash: 0, flashColor: "", off: false,
  };
}

const resting: Readonly<AnimState> = Object.freeze(restingState());

/** An animation's option, or its type's default. */
export function optionOf(a: LayerAnim, key: string): unknown {
  return a[key] ?? animTable[a.type]?.defaults[key];
}

function numberOf(a: LayerAnim, key: string, fallback = 0): number {
  const v = optionOf(a, key);
  return typeof v === "number" && Number.isFinite(v) ? v : fallback;
}

/** "#rrggbb" at alpha 0.85, the colour a shine sweeps in. */
function shineColour(hex: string): string {
  const n = parseInt(hex.slice(1), 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, 0.85)`;
}

// The react and loop kinds: active from their start for their length, or to the end with dur 0.
function active(a: LayerAnim, s: number, u: number, t: number): boolean {
  return t >= s && (numberOf(a, "dur") === 0 || t < s + u);
}

function react(st: AnimState, a: LayerAnim, t: number, m: MusicReader): void {
  const y = numberOf(a, "amount");
  const colour = String(optionOf(a, "color") ?? "#ffffff");
  switch (a.type) {
    case "levelgrow": {
      const k = 1 + (y / 100) * m.musicLevel(String(optionOf(a, "band")), t);
      st.sx *= k;
      st.sy *= k;
      return;
    }
    case "levelglow":
      st.glow = Math.max(st.glow, y * m.musicLevel(String(optionOf(a, "band")), t));
      st.glowColor = colour;
      return;
    case "levelfade":
      st.a *= 1 - (Math.min(100, y) / 100) * (1 - m.musicLevel(String(optionOf(a, "band")), t));
      return;
  }
  const on = String(optionOf(a, "on")) as BeatKind;
  const f = m.beatTrigger(on, t, numberOf(a, "nth", 1), numberOf(a, "shift"), numberOf(a, "decay", 0.25));
  if (a.type === "beatswap") {
    if (f.n < 0 || m.beatTrigger(on, t, 1, 0, 1).dt < f.dt - 1e-6) st.off = true;
    return;
  }
  if (a.type === "beatcolour") {
    if (f.n >= 0) st.hue = (f.n * 137.5) % 360 || 0.01;
    return;
  }
  const e = f.e;
  if (e <= 0) return;
  switch (a.type) {
    case "beatpulse":
      st.sx *= 1 + (y / 100) * e;
      st.sy *= 1 + (y / 100) * e;
      break;
    case "beatjump":
      st.dy -= y * Math.sin(Math.PI * Math.sqrt(1 - Math.sqrt(e)));
      break;
    case "beatflash":
      st.flash = Math.max(st.flash, Math.min(1, y / 100) * e);
      st.flashColor = colour;
      break;
    case "beatshake": {
      const k = Math.floor(t * 50);
      st.dx += y * e * (hash01(k, 5) - 0.5) * 2;
      st.dy += 0.6 * y * e * (hash01(k, 6) - 0.5) * 2;
      break;
    }
    case "beatspin":
      st.rot += 360 * easeInOut(1 - e);
      break;
  }
}

function repeat(st: AnimState, a: LayerAnim, t: number, s: number, loop: number): void {
  if (a.type === "strobe") {
    const w = Math.max(1, Math.round(numberOf(a, "rate", 8) * loop)) / loop;
    if (Math.floor((t - s) * w * 2) % 2 === 1) st.off = true;
    return;
  }
  const b = numberOf(a, "amount");
  if (a.type === "shake") {
    st.dx += (b * (Math.sin(97 * t) + Math.sin(61.3 * t))) / 2;
    st.dy += (0.6 * b * (Math.sin(83.1 * t) + Math.sin(47.7 * t))) / 2;
    return;
  }
  const P = snapPeriod(optionOf(a, "every"), loop);
  const f = (((t - s) / P) % 1 + 1) % 1;
  const v = 0.5 - 0.5 * Math.cos(2 * Math.PI * f);
  const colour = String(optionOf(a, "color") ?? "#ffffff");
  switch (a.type) {
    case "pulse":
      st.sx *= 1 + (b / 100) * v;
      st.sy *= 1 + (b / 100) * v;
      break;
    case "breathe": st.a *= 1 - (Math.min(100, b) / 100) * v; break;
    case "blink": if (f >= 0.5) st.off = true; break;
    case "swing": st.rot += b * Math.sin(2 * Math.PI * f); break;
    case "spin": st.rot += 360 * f; break;
    case "bounce": st.dy -= b * Math.abs(Math.sin(Math.PI * f)); break;
    case "float": st.dy += b * Math.sin(2 * Math.PI * f); break;
    case "shine":
      st.shine = f;
      st.shineColor = shineColour(colour);
      break;
    case "glow":
      st.glow = Math.max(st.glow, b * (0.25 + 0.75 * v));
      st.glowColor = colour;
      break;
    case "hue": st.hue = 360 * f; break;
    case "turn":
    case "sway": {
      const w = a.type === "turn" ? 360 * f : b * Math.sin(2 * Math.PI * f);
      if (optionOf(a, "axis") === "x") st.tx += w;
      else st.ty += w;
      break;
    }
  }
}

const hiddenBeforeIn = new Set(["fadein", "zoomin", "spinin", "popin", "flipin"]);

function wayInOrOut(st: AnimState, layer: DesignLayer, a: LayerAnim, h: number, out: boolean, H: number): void {
  const m = out ? 1 - easeIn(h) : easeOut(h);
  if (m === 1) return;
  const dist = numberOf(a, "dist");
  const box = () => layerBox(layer);
  switch (a.type) {
    case "fadein":
    case "fadeout":
      st.a *= m;
      break;
    case "slidein":
    case "slideout": {
      const k = 1 - m;
      const dir = optionOf(a, "dir");
      if (dir === "up") st.dy -= k * (dist > 0 ? dist : box().y + box().h + 4);
      else if (dir === "down") st.dy += k * (dist > 0 ? dist : H - box().y + 4);
      else {
        const g = dist > 0 ? dist : Math.max(box().w, 3 * H);
        st.dx += dir === "left" ? -g * k : g * k;
      }
      break;
    }
    case "zoomin":
    case "zoomout":
      st.sx *= Math.max(0.001, m);
      st.sy *= Math.max(0.001, m);
      st.a *= Math.min(1, 3 * m);
      break;
    case "popin":
      st.sx *= Math.max(0.001, easeBack(h));
      st.sy *= Math.max(0.001, easeBack(h));
      st.a *= Math.min(1, 4 * h);
      break;
    case "dropin": {
      const b = box();
      st.dy -= (1 - easeBounce(h)) * (b.y + b.h + 4);
      break;
    }
    case "spinin":
      st.rot -= 360 * (1 - m);
      st.sx *= Math.max(0.001, m);
      st.sy *= Math.max(0.001, m);
      break;
    case "wipein":
    case "wipeout":
      st.wipe = { dir: String(optionOf(a, "dir")), e: m };
      break;
    case "typein":
      if (layer.type === "text") st.chars = Math.floor(m * [...(layer.text ?? "")].length);
      break;
    case "flipin":
    case "flipout": {
      const w = 90 * (1 - m) * (out ? -1 : 1);
      if (optionOf(a, "axis") === "x") st.tx += w;
      else st.ty += w;
      break;
    }
  }
  if (m <= 0 && (out || hiddenBeforeIn.has(a.type))) st.off = true;
}

/** The layer's state at moment t with the readings of its design's music. */
export function animStateWith(layer: DesignLayer, t: number, m: MusicReader): AnimState {
  const st = restingState();
  const { loop, h: H } = m.doc;
  for (const a of layer.anims) {
    const type = animTable[a.type];
    if (!type) continue;
    const s = numberOf(a, "start");
    const u = Math.max(0.02, numberOf(a, "dur", 1) || numberOf({ type: a.type }, "dur", 1) || 1);
    if (type.kind === "react" || type.kind === "loop") {
      if (!active(a, s, u, t)) continue;
      if (type.kind === "react") react(st, a, t, m);
      else repeat(st, a, t, s, loop);
      continue;
    }
    const h = Math.min(1, Math.max(0, (t - s) / u));
    if (type.kind === "move") {
      const y = easeInOut(h);
      st.dx += numberOf(a, "dx") * y;
      st.dy += numberOf(a, "dy") * y;
    } else wayInOrOut(st, layer, a, h, type.kind === "out", H);
  }
  return st;
}

/** The layer's state at moment t (shared and frozen while nothing moves it). */
export function layerAnimState(layer: DesignLayer, t: number): Readonly<AnimState> {
  const m = layer.anims.length ? motion() : null;
  return m ? animStateWith(layer, t, m) : resting;
}
