// What each effect over the whole ribbon draws at a moment, as a plan of plain operations
// (fills, rectangles, gradient bands, shifted copies) that the painter carries out.

import { musicFor, type BeatKind, type MusicReader, type Trigger } from "./beats";
import { easeIn, easeOut, hash01, snapPeriod } from "./easing";
import { fxTable } from "./fxtypes";
import type { DesignDoc, DesignFx } from "./types";

/** One stretch of a picture: columns dx..dx + dw show run positions pw..pw + ww. */
export interface FxSection { dx: number; dw: number; pw: number; ww: number }

/** The picture an effect draws over and the run it shows. */
export interface FxView {
  PW: number; PH: number; t: number; X: number; Y: number; sections: FxSection[]; RL: number;
}

export type FxOp =
  | { op: "fill"; color: string; alpha: number; mode?: GlobalCompositeOperation }
  | { op: "rect"; x: number; y: number; w: number; h: number; color: string; alpha: number; mode?: GlobalCompositeOperation }
  /** A gradient across columns x0..x1, clear at both ends and the colour in the middle, added. */
  | { op: "band"; x0: number; x1: number; color: string; alpha: number; clip: [x0: number, x1: number] }
  | { op: "shift"; dx: number; dy: number }
  | { op: "redraw"; y: number; h: number; shift: number }
  | { op: "split"; d: number }
  | { op: "noise"; ox: number; oy: number; alpha: number }
  /** A white sparkle of radius r, with an eight-pointed star round it when big enough. */
  | { op: "spark"; x: number; y: number; r: number; star: boolean };

/** An effect's option, or its type's default. */
export function fxOption(fx: DesignFx, key: string): unknown {
  return fx[key] ?? fxTable[fx.type]?.defaults[key];
}

function fxNumber(fx: DesignFx, key: string, fallback = 0): number {
  const v = fxOption(fx, key);
  return typeof v === "number" && Number.isFinite(v) ? v : fallback;
}

/** When the effect runs: its start s and length g. */
export function fxTiming(fx: DesignFx, loop: number): { s: number; g: number } {
  const dur = fxNumber(fx, "dur");
  const g = dur > 0 ? dur : loop;
  const start = typeof fx.start === "number" && Number.isFinite(fx.start) ? fx.start : null;
  return { s: start ?? (fx.type === "fadeout" ? loop - g : 0), g };
}

/** The picture column of a run position in a section. */
export function columnOf(sec: FxSection, pos: number): number {
  return sec.dx + ((pos - sec.pw) * sec.dw) / sec.ww;
}

/** The band of spectrum that bar i of a meter shows: each 2S bars mirror the spectrum. */
export function meterBand(i: number, S: number): number {
  const z = ((i % (2 * S)) + 2 * S) % (2 * S);
  return z < S ? S - 1 - z : z - S;
}

// Run positions p0..p1 in every section they meet, as clipped column spans.
function* spans(v: FxView, p0: number, p1: number): Generator<{ x0: number; x1: number; clip: [number, number] }> {
  for (const sec of v.sections) {
    if (p1 <= sec.pw || p0 >= sec.pw + sec.ww) continue;
    yield { x0: columnOf(sec, p0), x1: columnOf(sec, p1), clip: [sec.dx, sec.dx + sec.dw] };
  }
}

// A rectangle cut to columns clip[0]..clip[1], or nothing when none of it is left.
function cutRect(ops: FxOp[], x: number, y: number, w: number, h: number, clip: [number, number], color: string, alpha: number): void {
  const [x0, x1] = [Math.max(x, clip[0]), Math.min(x + w, clip[1])];
  if (x1 > x0) ops.push({ op: "rect", x: x0, y, w: x1 - x0, h, color, alpha });
}

function sweepBands(ops: FxOp[], v: FxView, c: number, w: number, color: string, alpha: number): void {
  for (const { x0, x1, clip } of spans(v, c - w, c + w)) ops.push({ op: "band", x0, x1, color, alpha, clip });
}

function glitch(ops: FxOp[], v: FxView, q: number, k: number, E: number, coloured: boolean): void {
  // The amount is bounded here too: an edited 1e9 would otherwise ask for millions of bands.
  q = Math.min(1000, Math.max(0, q));
  const n = 2 + Math.floor(q / 12);
  for (let j = 0; j < n; j++) {
    if (hash01(k, 10 + j) > 0.35 + q / 200) continue;
    const y = Math.floor(hash01(k, 40 + j) * v.PH);
    const h = Math.max(1, Math.floor(hash01(k, 70 + j) * v.PH * 0.35));
    ops.push({ op: "redraw", y, h, shift: Math.round((hash01(k, 100 + j) - 0.5) * q * 2 * Math.max(1, E / 40)) });
    if (coloured && hash01(k, 130 + j) < 0.4) {
      ops.push({ op: "rect", x: 0, y, w: v.PW, h, color: `hsl(${Math.floor(hash01(k, 160 + j) * 360)}, 100%, 50%)`,
        alpha: 0.5, mode: "difference" });
    }
  }
}

function sparkles(ops: FxOp[], v: FxView, amount: number, E: number): void {
  const cell = 0.9 * E;
  if (!(cell > 0)) return;
  for (const sec of v.sections) {
    for (let i = Math.floor(sec.pw / cell); i * cell < sec.pw + sec.ww; i++) {
      const R = ((i % 100000) + 100000) % 100000;
      const phase = 1.5 * v.t + hash01(R, 7);
      const z = Math.floor(phase);
      if (hash01(R, z) > amount / 150) continue;
      const sigma = Math.sin(Math.PI * (phase - z)) * v.PH * 0.12;
      if (sigma <= 0) continue;
      const pos = i * cell + hash01(R, z + 11) * cell;
      if (pos < sec.pw || pos >= sec.pw + sec.ww) continue;
      ops.push({ op: "spark", x: columnOf(sec, pos), y: hash01(R, z + 23) * v.PH, r: sigma, star: sigma > 0.3 });
    }
  }
}

function meter(ops: FxOp[], v: FxView, m: MusicReader, A: number, color: string, E: number): void {
  const S = m.bandCount;
  if (!(E > 0)) return;
  // The bars first and their caps after, so the painter fills each kind in one go.
  const caps: FxOp[] = [];
  for (const sec of v.sections) {
    for (let i = Math.max(0, Math.floor(sec.pw / E)); i * E < sec.pw + sec.ww; i++) {
      const h = m.spectrumLevel(meterBand(i, S), v.t) * A * v.PH;
      if (h < 0.5) continue;
      const x0 = columnOf(sec, i * E + 0.12 * E);
      const x1 = columnOf(sec, i * E + 0.88 * E);
      const clip: [number, number] = [sec.dx, sec.dx + sec.dw];
      cutRect(ops, x0, v.PH - h, x1 - x0, h, clip, color, 0.9);
      cutRect(caps, x0, v.PH - h, x1 - x0, Math.max(1, 2 * v.Y), clip, "#ffffff", 1);
    }
  }
  ops.push(...caps);
}

function beatKind(fx: DesignFx): BeatKind {
  return String(fxOption(fx, "on")) as BeatKind;
}

const alwaysRead = new Set(["beatpump", "beatsweep", "beatcolour"]);

/** The plan of one effect at the view's moment (empty while it doesn't draw). */
export function fxPlan(fx: DesignFx, doc: DesignDoc, v: FxView, m: MusicReader = musicFor(doc)): FxOp[] {
  const type = fxTable[fx.type];
  if (!type || fx.off) return [];
  const { loop } = doc;
  const { t, X, Y, PW, PH, RL } = v;
  const { s, g } = fxTiming(fx, loop);
  if (!(t >= s && t < s + g)) return [];
  const f = (t - s) / g;
  const amount = fxNumber(fx, "amount");
  const A = Math.min(1, amount / 100);
  const color = String(fxOption(fx, "color") ?? "#ffffff");
  const E = PH / Y;
  const k = Math.floor(t * 25);
  let T: Trigger = { e: 0, n: -1, p: 0, dt: Infinity };
  if (type.group === "trig") {
    T = m.beatTrigger(beatKind(fx), t, fxNumber(fx, "nth", 1), fxNumber(fx, "shift"), fxNumber(fx, "decay", 0.25));
    if (T.e <= 0 && !alwaysRead.has(fx.type)) return [];
  }
  const ops: FxOp[] = [];
  const fill = (c: string, alpha: number, mode?: GlobalCompositeOperation) => ops.push({ op: "fill", color: c, alpha, mode });
  const shake = (ax: number, ay: number) => ops.push({ op: "shift", dx: (hash01(k, 3) - 0.5) * 2 * ax * X, dy: (hash01(k, 4) - 0.5) * ay * Y });
  switch (fx.type) {
    case "fadein": fill(color, 1 - easeOut(f)); break;
    case "fadeout": fill(color, easeIn(f)); break;
    case "flash": fill(color, (1 - f) ** 2); break;
    case "strobe":
    case "blackout": {
      const r = Math.max(1, Math.round(fxNumber(fx, "rate", 8) * loop)) / loop;
      if (Math.floor((t - s) * r * 2) % 2 === 0) fill(fx.type === "blackout" ? "#000000" : color, 1);
      break;
    }
    case "invert": fill("#ffffff", 1, "difference"); break;
    case "tint": fill(color, A, "color"); break;
    case "scan":
      for (let y = 0; y < PH; y += 3 * Y) ops.push({ op: "rect", x: 0, y, w: PW, h: Math.max(1, Y), color: "#000000", alpha: A });
      break;
    case "noise":
      ops.push({ op: "noise", ox: -Math.floor(hash01(k, 1) * 256), oy: -Math.floor(hash01(k, 2) * 256), alpha: A });
      break;
    case "shake": shake(amount, amount); break;
    case "glitch": glitch(ops, v, amount, k, E, true); break;
    case "rgb": ops.push({ op: "split", d: amount * X * (0.6 + 0.4 * Math.sin(9 * t)) }); break;
    case "sweep": {
      const P = snapPeriod(fxOption(fx, "every"), loop);
      const phase = ((((t - s) / P) % 1) + 1) % 1;
      const w = Math.max(3 * E, 0.04 * RL);
      const c = (fxOption(fx, "dir") === "left" ? 1 - phase : phase) * (RL + 2 * w) - w;
      // The light travels RL + 2w a period, so its copies sit that far apart: one spaced RL
      // would jump by 2w each time the phase wraps.
      for (const at of [c - RL - 2 * w, c, c + RL + 2 * w]) sweepBands(ops, v, at, w, color, A);
      break;
    }
    case "sparkle": sparkles(ops, v, amount, E); break;
    case "beatflash": fill(color, A * T.e, "lighter"); break;
    case "beatpump": if (T.n >= 0) fill("#000000", A * (1 - T.e)); break;
    case "beatstrobe": fill(color, 1); break;
    case "beatblack": fill("#000000", 1); break;
    case "beatcolour":
      if (T.n >= 0) fill(`hsl(${(T.n * 137.5) % 360}, 100%, 50%)`, A * (0.6 + 0.4 * T.e), "color");
      break;
    case "beatshake": shake(amount * T.e, amount * T.e); break;
    case "beatglitch": glitch(ops, v, amount * (0.4 + 0.6 * T.e), k, E, false); break;
    case "beatrgb": ops.push({ op: "split", d: amount * X * T.e }); break;
    case "beatsweep": {
      if (T.n < 0) break;
      const w = Math.max(3 * E, 0.04 * RL);
      const c = (fxOption(fx, "dir") === "left" ? 1 - T.p : T.p) * (RL + 2 * w) - w;
      sweepBands(ops, v, c, w, color, A * (1 - Math.max(0, T.p - 0.8) / 0.2));
      break;
    }
    case "levelbright": fill("#000000", A * (1 - m.musicLevel(String(fxOption(fx, "band")), t))); break;
    case "levelmeter": meter(ops, v, m, A, color, E); break;
    case "levelvu": {
      const L = RL * m.musicLevel(String(fxOption(fx, "band")), t);
      const [p0, p1] = fxOption(fx, "dir") === "left" ? [RL - L, RL] : [0, L];
      for (const { x0, x1, clip } of spans(v, p0, p1)) {
        cutRect(ops, x0, 0, x1 - x0, PH, clip, color, 1 - Math.min(0.95, amount / 100));
      }
      break;
    }
  }
  return ops;
}
