// The design document (`designDoc`): its default, its normalisation, the legacy clip length,
// rescaling, and the file name it saves under.

import { fxTypes } from "./fxtypes";
import { normalizeFill } from "./fill";
import { normalizeLayer } from "./layer";
import { namesSpeedRange } from "./namesstrip";
import type { DesignDoc, DesignFx, KeptFont, Marker } from "./types";
import { bool, clamp, colour, finite, isObj, num, numIn, obj, oneOf, str } from "./values";

export const clipLengths = [5, 10, 15, 20, 30, 45, 60, 90, 120];
const secondsPerPass = [30, 15, 10, 6, 5, 3, 2, 1.2, 1, 0.6, 0.4, 0.2];

export const widthRange = [16, 8192] as const;
export const heightRange = [8, 1080] as const;

const timecodeText = /^\s*\d{1,2}\s*[:;.]\s*\d{1,2}\s*[:;.]\s*\d{1,2}\s*[:;.]\s*\d{1,2}\s*$/;

/** Whether a text reads as a timecode (four groups of one or two digits). */
export function isTimecode(v: unknown): v is string {
  return typeof v === "string" && timecodeText.test(v);
}

/** The four numbers of a timecode text. */
export function timecodeGroups(text: string): number[] {
  return text.trim().split(/\s*[:;.]\s*/).map(Number);
}

/**
 * Whether a timecode can start a clip: it reads as one and its hours, minutes and seconds are
 * on a clock, as the converter and Batch need them later.
 */
export function isValidTimecode(v: unknown): v is string {
  if (!isTimecode(v)) return false;
  const [hh, mm, ss] = timecodeGroups(v);
  return hh <= 23 && mm <= 59 && ss <= 59;
}

/** The default design, normalised; font is the text layer's family. */
export function defaultDesign(font: string): DesignDoc {
  return normalizeDoc({
    name: "New design", w: 1280, h: 80, bg: "#0a1f44", bgMode: "solid", bg2: "#000000",
    mode: "static", dir: "left", loop: 30, moves: 3, seamless: true,
    layers: [{
      type: "text", text: "YOUR SPONSOR HERE", font, size: 44, color: "#ffffff", bold: false, italic: false, x: 0, y: 0,
      shadow: { on: true, color: "#000000", blur: 4, x: 2, y: 2 }, outline: { on: false, color: "#000000", width: 2 },
      center: true,
    }],
  });
}

function normalizeFonts(v: unknown): KeptFont[] {
  if (!Array.isArray(v)) return [];
  return v.filter((f) => isObj(f) && typeof f.name === "string" && typeof f.src === "string" && f.src.startsWith("data:"))
    .map((f) => {
      const font: KeptFont = { name: f.name as string, src: f.src as string };
      if (typeof f.weight === "string") font.weight = f.weight;
      if (typeof f.style === "string") font.style = f.style;
      return font;
    });
}

function normalizeFx(v: unknown): DesignFx[] {
  if (!Array.isArray(v)) return [];
  return v.filter((e) => isObj(e) && fxTypes.includes(e.type as string)).map((e) => {
    const fx = { ...(e as DesignFx) };
    // Glitch bands grow with the amount, so an unbounded one would stall every frame.
    if (finite(fx.amount)) fx.amount = clamp(fx.amount, 0, 1000);
    return fx;
  });
}

function normalizeMarks(v: unknown): Marker[] {
  if (!Array.isArray(v)) return [];
  return v.filter((m) => isObj(m) && finite(m.t))
    .map((m) => ({ t: Math.max(0, m.t as number), name: str(m.name, "Marker").slice(0, 60) }))
    .sort((a, b) => a.t - b.t)
    .slice(0, 500);
}

function validLoop(loop: unknown, timed: boolean): boolean {
  if (!finite(loop)) return false;
  return clipLengths.includes(loop) || (timed && Number.isInteger(loop) && loop >= 1 && loop <= 3600);
}

/** Returns the stored document normalised; every document that enters the page goes through it. */
export function normalizeDoc(v: unknown): DesignDoc {
  const s = obj(v);
  const canvas = s.canvas === "ribbons" ? "ribbons" : "tile";
  const rawW = Math.round(num(s.w, 1280));
  const w = canvas === "tile" ? clamp(rawW, ...widthRange) : Math.max(widthRange[0], rawW);
  const h = clamp(Math.round(num(s.h, 80)), ...heightRange);
  const bg = colour(s.bg, "#0a1f44");
  const names = obj(s.names);
  const tempo = obj(s.tempo);
  const tc = obj(s.tc);
  const doc: DesignDoc = {
    ...s,
    name: str(s.name, ""),
    w,
    h,
    bg,
    bgMode: oneOf(s.bgMode, ["solid", "v", "h", "grad"] as const, "solid"),
    bg2: colour(s.bg2, "#000000"),
    bgFill: normalizeFill(s.bgFill, bg),
    layers: (Array.isArray(s.layers) ? s.layers : []).map((l) => normalizeLayer(l, h)),
    mode: oneOf(s.mode, ["static", "scrolling", "names"] as const, "static"),
    dir: oneOf(s.dir, ["left", "right", "up", "down"] as const, "left"),
    loop: num(s.loop, 30),
    moves: finite(s.moves) && s.moves > 0 ? s.moves : 1,
    seamless: bool(s.seamless, true),
    names: {
      text: str(names.text, ""),
      layer: num(names.layer, -1),
      sep: bool(names.sep, true),
      gap: num(names.gap, Math.round(h * 0.6)),
      loop: bool(names.loop, true),
      speed: num(names.speed, 150),
    },
    canvas,
    ribbons: (Array.isArray(s.ribbons) ? s.ribbons : [])
      .filter((r) => isObj(r) && finite(r.w) && r.w > 0 && finite(r.h) && r.h > 0).slice(0, 8) as DesignDoc["ribbons"],
    repeats: clamp(Math.round(num(s.repeats, 1)), 1, 200),
    ring: bool(s.ring, false),
    tileW: finite(s.tileW) && s.tileW > 0 ? s.tileW : w,
    tileH: finite(s.tileH) && s.tileH > 0 ? s.tileH : h,
    fonts: normalizeFonts(s.fonts),
    fx: normalizeFx(s.fx),
    tempo: { bpm: numIn(tempo.bpm, 20, 300, 120), first: Math.max(0, num(tempo.first, 0)), on: bool(tempo.on, false) },
    tc: { on: bool(tc.on, false), start: isValidTimecode(tc.start) ? tc.start : "10:00:00:00", fromMusic: bool(tc.fromMusic, false) },
    marks: normalizeMarks(s.marks),
  };
  if (doc.canvas === "ribbons" && doc.mode === "names") doc.mode = "static";
  const music = obj(s.music);
  if (typeof music.path === "string" && music.path !== "") {
    doc.music = {
      ...music,
      path: music.path,
      name: str(music.name, music.path.split(/[\\/]/).pop() ?? music.path),
      from: Math.max(0, num(music.from, 0)),
      embed: bool(music.embed, false),
    };
  } else delete doc.music;
  if (!validLoop(doc.loop, !!doc.music || doc.tc.on)) {
    const index = s.speed === undefined ? 4 : s.speed;
    const seconds = Number.isInteger(index) ? secondsPerPass[index as number] ?? 5 : 5;
    doc.loop = 30;
    doc.moves = Math.max(1, Math.round(30 / seconds));
    doc.seamless = true;
  }
  delete (doc as { speed?: unknown }).speed;
  return doc;
}

/** Whether a parsed file is a design: a layer list and a size. */
export function isDesignFile(v: unknown): boolean {
  const s = obj(v);
  return Array.isArray(s.layers) && finite(s.w) && s.w > 0 && finite(s.h) && s.h > 0;
}

/** The file name a design saves under. */
export function designFileName(name: string): string {
  return (name || "Ribbon design").replace(/[\\/:*?"<>|]+/g, "-") + ".ribbon.json";
}

/** Scales the design to a new height H: positions, pictures, texts and gaps follow; shapes and paint keep their size. */
export function rescaleDesign(doc: DesignDoc, H: number): void {
  const k = H / doc.h;
  for (const l of doc.layers) {
    l.y = Math.round(l.y * k);
    if (l.type === "image" || l.type === "video") {
      l.w = Math.max(1, Math.round(l.w * k));
      l.h = Math.max(1, Math.round(l.h * k));
    }
    if (l.type === "text") l.size = Math.max(4, Math.round((l.size ?? 44) * k));
    l.rep.gap = Math.round(l.rep.gap * k);
  }
  doc.names.gap = Math.round(doc.names.gap * k);
  // The server takes names speeds within a range only, so a rescale keeps the speed inside it.
  doc.names.speed = clamp(Math.round(doc.names.speed * k), ...namesSpeedRange);
  doc.h = H;
}

/** Changes the canvas width, moving every layer so the content stays centred. */
export function resizeWidth(doc: DesignDoc, W: number): void {
  const shift = Math.round((W - doc.w) / 2);
  for (const l of doc.layers) l.x += shift;
  doc.w = W;
}

/** Returns the refusal of a typed canvas width or height, or "" when it is a whole number in range. */
export function sizeRefusal(which: "w" | "h", value: number): string {
  const [lo, hi] = which === "w" ? widthRange : heightRange;
  if (Number.isInteger(value) && value >= lo && value <= hi) return "";
  return which === "w" ? "The width must be 16 to 8192 px." : "The height must be 8 to 1080 px.";
}

/** Sets the background's fill mode; a solid own gradient becomes a fade from bg to bg2. */
export function setBgMode(doc: DesignDoc, mode: DesignDoc["bgMode"]): void {
  doc.bgMode = mode;
  if (mode === "grad" && doc.bgFill.type === "solid") {
    doc.bgFill = { ...doc.bgFill, type: "linear", stops: [{ p: 0, c: doc.bg }, { p: 1, c: doc.bg2 }] };
  }
}

/** Sets the own background gradient; "bg" follows its colour, or its first stop's. */
export function setBgFill(doc: DesignDoc, fill: DesignDoc["bgFill"]): void {
  doc.bgFill = fill;
  if (fill.type === "solid") doc.bg = fill.color;
  else if (fill.stops.length) doc.bg = fill.stops.reduce((a, b) => (b.p < a.p ? b : a)).c;
}
