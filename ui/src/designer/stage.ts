// The stage: the canvas at the chosen zoom inside a scrolling box, only its visible columns
// drawn, with the overlay, and the pointer work that selects, moves, resizes and paints layers.

import { el, replace } from "../dom";
import { dab, dabPoints, storedBrush, type Brush } from "./brush";
import { sizeText } from "./controls";
import { resizeFactors, resizeLayer, snapMove, type Guide } from "./drag";
import { commit, editor, redraw } from "./editor";
import { hitLayer, intoLayer } from "./hit";
import { isTransformed } from "./layer";
import { keepPaintSurface, paintSurface } from "./layers/paint";
import { drawOverlay } from "./overlay";
import { dropPictures, layerBox } from "./raster";
import type { DesignLayer } from "./types";
import { storedZoom, storeZoom, visibleColumns, zoomChoices, zoomOf } from "./zoom";

const design = el("canvas", { id: "dCanvas", class: "d-canvas" });
const over = el("canvas", { id: "dOverlay", class: "d-canvas d-overlay" });
const inner = el("div", { id: "dInner", class: "d-inner" }, design, over);
const stage = el("div", { id: "dStage", class: "d-stage", tabindex: 0 }, inner);
const size = el("span", { id: "dSizeText", class: "hint" });
const fit = el("span", { id: "dFitText", class: "hint" });
const zoom = el("select", { id: "dZoom" }, ...zoomChoices.map(([value, text]) => el("option", { value, text })));

type Drag =
  | { kind: "none" }
  | { kind: "paint"; last: [number, number] }
  | { kind: "size"; start: DesignLayer; x0: number; y0: number }
  | { kind: "move"; x0: number; y0: number; lx: number; ly: number }
  | { kind: "done"; last: [number, number] };

let drag: Drag = { kind: "none" };
let guides: Guide[] = [];
export const brush: Brush = storedBrush();
const selectionListeners: (() => void)[] = [];

/** Runs fn when a click on the stage selects another layer. */
export function onStageSelect(fn: () => void): void {
  selectionListeners.push(fn);
}

/** The zoom now. */
export function stageZoom(): number {
  return zoomOf(zoom.value, stage.clientWidth, editor.doc.w);
}

/** Where the stage is scrolled and how wide it is, for layers placed on its visible part. */
export function stageView(): { scroll: number; width: number; z: number } {
  return { scroll: stage.scrollLeft, width: stage.clientWidth, z: stageZoom() };
}

function sized(c: HTMLCanvasElement, left: number, w: number, h: number, ratio: number): CanvasRenderingContext2D {
  Object.assign(c.style, { left: `${left}px`, width: `${w}px`, height: `${h}px` });
  const [bw, bh] = [Math.max(1, Math.round(w * ratio)), Math.max(1, Math.round(h * ratio))];
  if (c.width !== bw || c.height !== bh) [c.width, c.height] = [bw, bh];
  return c.getContext("2d")!;
}

/** Draws the visible columns of the canvas from the strips, the overlay and the size text. */
export function refreshStage(): void {
  const { doc, strips } = editor;
  const z = stageZoom();
  const ratio = window.devicePixelRatio || 1;
  const [W, H] = [Math.max(1, Math.round(doc.w * z)), Math.max(1, Math.round(doc.h * z))];
  inner.style.width = `${W}px`;
  inner.style.height = `${H}px`;
  const [from, to] = visibleColumns(stage.scrollLeft, stage.clientWidth || W, W);
  const ctx = sized(design, from, to - from, H, ratio);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.imageSmoothingEnabled = z * ratio < 1;
  ctx.imageSmoothingQuality = "high";
  ctx.clearRect(0, 0, design.width, design.height);
  strips.copy(ctx, from / z, (to - from) / z, 0, 0, design.width, design.height);
  const o = sized(over, from, to - from, H, ratio);
  o.setTransform(1, 0, 0, 1, 0, 0);
  o.clearRect(0, 0, over.width, over.height);
  o.setTransform(ratio, 0, 0, ratio, -from * ratio, 0);
  drawOverlay(o, doc, editor.selected, guides, z);
  size.textContent = sizeText(doc, z);
}

/** The design point under a pointer event. */
function pointAt(e: PointerEvent | MouseEvent): [number, number] {
  const r = inner.getBoundingClientRect();
  const z = stageZoom();
  return [(e.clientX - r.left) / z, (e.clientY - r.top) / z];
}

function selectedLayer(): DesignLayer | undefined {
  return editor.doc.layers[editor.selected];
}

function canPaint(l: DesignLayer | undefined): boolean {
  return !!l && l.type === "paint" && !l.hidden && brush.tool !== "move";
}

function nearHandle(l: DesignLayer, x: number, y: number): boolean {
  const b = layerBox(l);
  const [px, py] = intoLayer(l, x, y);
  const reach = 9 / stageZoom();
  return Math.abs(px - (b.x + b.w)) <= reach && Math.abs(py - (b.y + b.h)) <= reach;
}

function paintTo(l: DesignLayer, from: [number, number], to: [number, number]): void {
  const surface = paintSurface(l.id, l.src ?? "", Math.max(1, Math.round(l.w)), Math.max(1, Math.round(l.h)));
  const ctx = surface.getContext("2d")!;
  const [a, b] = [intoLayer(l, ...from), intoLayer(l, ...to)];
  for (const [x, y] of dabPoints(a[0] - l.x, a[1] - l.y, b[0] - l.x, b[1] - l.y, brush.size)) dab(ctx, x, y, brush);
}

// Redraws while dragging happen at most once per display frame.
let frame = 0;
function redrawSoon(): void {
  if (frame) return;
  frame = requestAnimationFrame(() => {
    frame = 0;
    dropPictures();
    redraw();
  });
}

function down(e: PointerEvent): void {
  if (e.button !== 0) return;
  stage.focus();
  const [x, y] = pointAt(e);
  const l = selectedLayer();
  if (canPaint(l)) {
    const last = drag.kind === "done" || drag.kind === "paint" ? drag.last : null;
    paintTo(l!, e.shiftKey && last ? last : [x, y], [x, y]);
    drag = { kind: "paint", last: [x, y] };
  } else if (l && !l.lock && !l.hidden && nearHandle(l, x, y)) {
    drag = { kind: "size", start: structuredClone(l), x0: x, y0: y };
  } else {
    const hit = hitLayer(editor.doc, x, y);
    if (hit !== editor.selected) {
      editor.selected = hit;
      for (const fn of selectionListeners) fn();
    }
    const h = editor.doc.layers[hit];
    drag = h && !h.lock ? { kind: "move", x0: x, y0: y, lx: h.x, ly: h.y } : { kind: "none" };
  }
  if (drag.kind !== "none") stage.setPointerCapture(e.pointerId);
  redrawSoon();
}

function cursorAt(x: number, y: number): string {
  const l = selectedLayer();
  if (canPaint(l)) return "crosshair";
  if (l && !l.lock && !l.hidden && nearHandle(l, x, y)) return "nwse-resize";
  const hit = editor.doc.layers[hitLayer(editor.doc, x, y)];
  return !hit ? "default" : hit.lock ? "not-allowed" : "move";
}

function move(e: PointerEvent): void {
  const [x, y] = pointAt(e);
  const l = selectedLayer();
  if (drag.kind === "none" || drag.kind === "done" || !l) {
    stage.style.cursor = cursorAt(x, y);
    return;
  }
  if (drag.kind === "paint") {
    paintTo(l, drag.last, [x, y]);
    drag.last = [x, y];
  } else if (drag.kind === "move") {
    const b = layerBox(l);
    const to = snapMove(editor.doc, Math.round(drag.lx + x - drag.x0), Math.round(drag.ly + y - drag.y0), b.w, b.h, stageZoom(), e.altKey);
    [l.x, l.y, guides] = [to.x, to.y, to.guides];
  } else {
    const s = drag.start;
    const [sx, sy] = intoLayer(s, drag.x0, drag.y0);
    const [px, py] = isTransformed(s) ? intoLayer(s, x, y) : [x, y];
    const b = layerBox(s);
    resizeLayer(l, s, ...resizeFactors(b.w, b.h, px - sx, py - sy), e.shiftKey);
  }
  redrawSoon();
  fieldsFollow();
}

let fieldsFollow: () => void = () => {};

/** Sets what refreshes the number fields while a drag goes on. */
export function onDragFields(fn: () => void): void {
  fieldsFollow = fn;
}

function up(): void {
  const l = selectedLayer();
  const was = drag;
  guides = [];
  if (was.kind === "paint" && l) {
    const surface = paintSurface(l.id, l.src ?? "", Math.max(1, Math.round(l.w)), Math.max(1, Math.round(l.h)));
    l.src = surface.toDataURL("image/png");
    keepPaintSurface(l.id, l.src);
    drag = { kind: "done", last: was.last };
    dropPictures();
    commit(false);
    return;
  }
  drag = { kind: "none" };
  if (was.kind === "move" || was.kind === "size") {
    dropPictures();
    commit(true);
  }
}

/** Clears the selected paint layer. */
export function clearPaint(l: DesignLayer): void {
  const surface = paintSurface(l.id, l.src ?? "", Math.max(1, Math.round(l.w)), Math.max(1, Math.round(l.h)));
  surface.getContext("2d")!.clearRect(0, 0, surface.width, surface.height);
  l.src = "";
  keepPaintSurface(l.id, "");
  dropPictures();
  commit(true);
}

/** Sets the zoom, keeping the design point at the stage's centre in place. */
function setZoom(choice: string): void {
  const z0 = stageZoom();
  const centre = (stage.scrollLeft + stage.clientWidth / 2 - 18) / z0;
  zoom.value = choice;
  storeZoom(choice);
  refreshStage();
  stage.scrollLeft = centre * stageZoom() + 18 - stage.clientWidth / 2;
  refreshStage();
}

export function zoomField(): HTMLElement {
  return el("label", { class: "d-field" }, "Zoom", zoom);
}

export function stageParts(): HTMLElement[] {
  zoom.value = storedZoom();
  zoom.addEventListener("change", () => setZoom(zoom.value));
  stage.addEventListener("scroll", refreshStage);
  stage.addEventListener("pointerdown", down);
  stage.addEventListener("pointermove", move);
  stage.addEventListener("pointerup", up);
  stage.addEventListener("pointercancel", up);
  return [stage, el("div", { class: "d-ruler" }, size, fit)];
}

/** Sets the fit text under the stage. */
export function setFitText(...parts: string[]): void {
  replace(fit, ...parts);
}

export { stage as stageBox };
