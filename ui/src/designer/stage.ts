// The stage: the canvas at fit zoom, drawn from the strips, with the size text under it.

import { el } from "../dom";
import { sizeText } from "./controls";
import { editor } from "./editor";

const canvas = el("canvas", { id: "dCanvas", class: "d-canvas" });
const stage = el("div", { id: "dStage", class: "d-stage" }, canvas);
const size = el("span", { id: "dSizeText", class: "hint" });
const fit = el("span", { id: "dFitText", class: "hint" });

/** The fit zoom: the canvas across the stage less its margin. */
export function fitZoom(stageWidth: number, W: number): number {
  if (stageWidth <= 0) return 1;
  return Math.min(8, Math.max(0.01, (stageWidth - 40) / W));
}

export function stageParts(): HTMLElement[] {
  return [stage, el("div", { class: "d-ruler" }, size, fit)];
}

/** Draws the canvas window from the strips and the size text. */
export function refreshStage(): void {
  const { doc, strips } = editor;
  const z = fitZoom(stage.clientWidth, doc.w);
  const ratio = window.devicePixelRatio || 1;
  const [w, h] = [Math.max(1, Math.round(doc.w * z)), Math.max(1, Math.round(doc.h * z))];
  canvas.style.width = `${w}px`;
  canvas.style.height = `${h}px`;
  const [bw, bh] = [Math.max(1, Math.round(w * ratio)), Math.max(1, Math.round(h * ratio))];
  if (canvas.width !== bw || canvas.height !== bh) {
    canvas.width = bw;
    canvas.height = bh;
  }
  const ctx = canvas.getContext("2d")!;
  ctx.imageSmoothingEnabled = z * ratio < 1;
  ctx.imageSmoothingQuality = "high";
  ctx.clearRect(0, 0, bw, bh);
  strips.copy(ctx, 0, doc.w, 0, 0, bw, bh);
  size.textContent = sizeText(doc, z);
}
