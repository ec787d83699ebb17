// What the music says at a moment of the clip: the beat lists, the trigger envelope of a beat,
// and the loudness and spectrum readings. Without a track (or with the set tempo on) a steady
// tempo stands in.

import type { MusicInfo } from "../routes";
import type { DesignDoc } from "./types";
import type { TcRate } from "./timecode";

export type { MusicInfo };

/** An analysis with its Base64 lanes decoded once. */
export interface Analysis { info: MusicInfo; levels: Uint8Array; spec: Uint8Array }

export type BeatKind = "beat" | "kick" | "hit";
export const beatKinds: [BeatKind, string][] = [
  ["beat", "every beat"], ["kick", "each kick drum"], ["hit", "every hit (drums, claps, hats)"],
];
export const bands: [string, string][] = [
  ["all", "the whole mix"], ["bass", "the bass"], ["mid", "the mids (vocals)"], ["treble", "the treble (hats)"],
];
const lanes: Record<string, number> = { all: 0, bass: 1, mid: 2, treble: 3 };

function fromBase64(text: string): Uint8Array {
  const raw = atob(text || "");
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
  return out;
}

export function decodeAnalysis(info: MusicInfo): Analysis {
  return { info, levels: fromBase64(info.levels), spec: fromBase64(info.spec) };
}

/** The timecode rate: the track's LTC when found, else 25 frames a second. */
export function tcRate(a: Analysis | null): TcRate {
  const l = a?.info.ltc;
  return l ? { fps: l.fps, rate: l.rate, drop: l.drop } : { fps: 25, rate: 25, drop: false };
}

/** A beat trigger: envelope e, trigger count n (−1 before the first), phase p and time since dt. */
export interface Trigger { e: number; n: number; p: number; dt: number }

const none: Trigger = Object.freeze({ e: 0, n: -1, p: 0, dt: Infinity });

/** The last index of a sorted list with L[i] ≤ x, or −1. */
function lastAtOrBefore(L: number[], x: number): number {
  let [lo, hi] = [0, L.length];
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (L[mid] <= x) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

/** The readings of the music for one design and the analysis of its track. */
export class MusicReader {
  private lists = new Map<BeatKind, number[]>();
  private key = "";

  constructor(public doc: DesignDoc, public analysis: Analysis | null) {}

  /** Whether the steady tempo stands in for the track. */
  get steady(): boolean {
    return this.doc.tempo.on || !this.analysis || !!this.analysis.info.silent;
  }

  private from(): number {
    return this.doc.music?.from ?? 0;
  }

  /** The beat times of a kind, in clip seconds. */
  beatList(kind: BeatKind): number[] {
    const { doc } = this;
    const key = [this.analysis?.info.path ?? "", this.from(), doc.tempo.bpm, doc.tempo.first, doc.tempo.on, doc.loop].join("|");
    if (key !== this.key) {
      this.lists.clear();
      this.key = key;
    }
    let list = this.lists.get(kind);
    if (list) return list;
    if (this.steady) {
      const step = 60 / doc.tempo.bpm;
      list = [];
      for (let k = 0, b = doc.tempo.first; b < doc.loop + step; b = doc.tempo.first + ++k * step) list.push(b);
    } else {
      const info = this.analysis!.info;
      const from = this.from();
      const times = kind === "kick" ? info.kicks : kind === "hit" ? info.hits : info.beats;
      list = times.map((b) => b - from).filter((b) => b > -2 && b < doc.loop + 2);
    }
    this.lists.set(kind, list);
    return list;
  }

  beatTrigger(kind: BeatKind, t: number, nth?: number, shift?: number, decay?: number): Trigger {
    const L = this.beatList(kind);
    const N = Math.max(1, Math.round(nth || 1));
    const sh = ((Math.round(shift || 0) % N) + N) % N;
    let i = lastAtOrBefore(L, t + 1e-6);
    while (i >= 0 && i % N !== sh) i--;
    if (i < 0) return none;
    const u = t - L[i];
    const spacing = L.length > 1 ? (L[L.length - 1] - L[0]) / (L.length - 1) : 0.5;
    const next = i + N < L.length ? L[i + N] : L[i] + N * spacing;
    const D = Math.max(0.02, decay || 0.25);
    return {
      e: u < D ? (1 - u / D) ** 2 : 0,
      n: Math.floor(i / N),
      p: Math.min(1, u / Math.max(0.02, next - L[i])),
      dt: u,
    };
  }

  /** The loudness of a band at t, 0..1. */
  musicLevel(band: string, t: number): number {
    if (this.steady) return this.beatTrigger("beat", t, 1, 0, 0.45).e;
    const { levels, info } = this.analysis!;
    const lane = lanes[band] ?? 0;
    const frames = Math.floor(levels.length / 4);
    const at = Math.floor((t + this.from()) * info.rate);
    let [sum, weight] = [0, 0];
    for (let k = -2; k <= 2; k++) {
      const f = at + k;
      if (f < 0 || f >= frames) continue;
      const w = 3 - Math.abs(k);
      sum += w * levels[f * 4 + lane];
      weight += w;
    }
    return weight ? sum / weight / 255 : 0;
  }

  /** The level of spectrum band b at t, 0..1, with a falling peak hold. */
  spectrumLevel(b: number, t: number): number {
    if (this.steady) return this.beatTrigger("beat", t, 1, 0, 0.5).e * (0.55 + 0.45 * Math.sin(1.7 * b + 3 * t) ** 2);
    const { spec, info } = this.analysis!;
    const S = info.bands;
    const i = Math.floor((t + this.from()) * info.rate);
    if (S <= 0 || i < 0 || i >= Math.floor(spec.length / S)) return 0;
    const now = spec[i * S + b];
    return (i === 0 ? now : Math.max(now, 0.85 * spec[(i - 1) * S + b])) / 255;
  }

  /** The number of spectrum bands (16 without a track). */
  get bandCount(): number {
    return this.analysis ? this.analysis.info.bands : 16;
  }
}

let analysis: Analysis | null = null;
let reader: MusicReader | null = null;

/** The analysis of the current track, or null. */
export function currentAnalysis(): Analysis | null {
  return analysis;
}

export function setAnalysis(a: Analysis | null): void {
  analysis = a;
  reader = null;
}

/** The readings for a design with the current track (one reader kept while both stay). */
export function musicFor(doc: DesignDoc): MusicReader {
  if (!reader || reader.doc !== doc || reader.analysis !== analysis) reader = new MusicReader(doc, analysis);
  return reader;
}

let painted: DesignDoc | null = null;

/** Sets the design being painted, whose clip and music the moving parts follow. */
export function setMotionDoc(doc: DesignDoc): void {
  painted = doc;
}

/** The readings for the design being painted. */
export function motion(): MusicReader | null {
  return painted ? musicFor(painted) : null;
}
