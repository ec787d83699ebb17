// The layers the add buttons make, before they are normalised into the design.

import { foundFonts, pickFont } from "./fonts";
import { normalizeLayer } from "./layer";
import type { DesignDoc, DesignLayer } from "./types";

/** A new text: "YOUR TEXT" for the design's first text, else "More text", half the height, centred. */
export function newTextLayer(doc: DesignDoc, font = pickFont("Arial", foundFonts())): DesignLayer {
  const first = !doc.layers.some((l) => l.type === "text");
  return normalizeLayer({
    type: "text", text: first ? "YOUR TEXT" : "More text", font, size: Math.round(doc.h * 0.5), color: "#ffffff",
    bold: true, italic: false, center: true, x: 0, y: 0,
    shadow: { on: false, color: "#000000", blur: 4, x: 2, y: 2 }, outline: { on: false, color: "#000000", width: 2 },
  }, doc.h);
}

const squareShapes = ["ellipse", "star", "polygon", "triangle", "diamond", "ring"];

/** A new shape of the kind, centred on the canvas. */
export function newShapeLayer(doc: DesignDoc, shape: string): DesignLayer {
  const H = doc.h;
  const a = Math.round(H * (shape === "rect" ? 0.6 : 0.7));
  const w = squareShapes.includes(shape) ? a : shape === "line" ? 2 * H : shape === "rect" ? Math.round(3 * H) : Math.round(1.6 * H);
  const line = shape === "line";
  return normalizeLayer({
    type: "shape", shape, w, h: a, x: Math.round((doc.w - w) / 2), y: Math.round((H - a) / 2),
    fill: { type: "solid", color: shape === "rect" ? "#ffffff" : "#ffd600" },
    radius: shape === "rect" ? Math.round(a / 4) : 0, points: 5, inner: shape === "ring" ? 25 : 45,
    stroke: { on: line, color: "#ffffff", width: line ? Math.max(2, Math.round(H / 16)) : 2, dash: "solid" },
  }, H);
}

/** A new paint layer over the part of the canvas the stage shows. */
export function newPaintLayer(doc: DesignDoc, scroll: number, stageWidth: number, z: number): DesignLayer {
  const x = Math.max(0, Math.floor((scroll - 18) / z));
  const w = Math.max(16, Math.min(4096, doc.w - x, Math.ceil(stageWidth / z)));
  return normalizeLayer({ type: "paint", x: Math.max(0, Math.min(x, doc.w - w)), y: 0, w, h: doc.h, src: "" }, doc.h);
}

/** The height a logo's picture is kept at for a design H high. */
export function logoHeight(H: number): number {
  return Math.max(4 * H, 320);
}

/** The scale a picture of w × h is stored at (an SVG at exactly the kept height). */
export function logoScale(w: number, h: number, H: number, svg: boolean): number {
  const r = logoHeight(H);
  return svg ? r / h : Math.min(1, r / h, 4096 / w);
}

/** A new logo of a picture stored pw × ph: 0.84 H high, right of the rightmost logo, centred down. */
export function newLogoLayer(doc: DesignDoc, name: string, src: string, pw: number, ph: number): DesignLayer {
  const H = doc.h;
  const h = Math.round(0.84 * H);
  const w = Math.max(1, Math.round((h * pw) / ph));
  const right = Math.max(-Infinity, ...doc.layers.filter((l) => l.type === "image").map((l) => l.x + l.w + 20));
  const x = Math.min(Math.max(Math.round(0.2 * H), right), Math.max(0, doc.w - w));
  return normalizeLayer({ type: "image", name, src, w, h, x, y: Math.round((H - h) / 2), keep: true }, H);
}
