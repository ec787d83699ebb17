// The preview: the time bar, the true-size ribbon strip and the loop that plays the design on
// its own clock.

import { el } from "../dom";
import { currentAnalysis, tcRate } from "./beats";
import { designFps, previewFrame, timeText } from "./clock";
import { drawTileFrame, stripWidth } from "./compose";
import { hasOwnScroll, isAnimated } from "./controls";
import { editor } from "./editor";
import { drawNamesPreview, namesPreviewing } from "./namespreview";
import { scrollOffset } from "./scroll";
import { refreshStage } from "./stage";
import { clipTimecode } from "./timecode";

const play = el("button", { type: "button", id: "dPlay", text: "❚❚ Pause" });
const scrub = el("input", { type: "range", id: "dScrub", min: 0, max: 30, step: 0.02, value: 0 });
const time = el("span", { id: "dTimeText", class: "hint" });
const bar = el("div", { id: "dTimeBar", class: "d-timebar row" }, play, scrub, time);
const strip = el("canvas", { id: "dStrip", class: "d-strip" });
const stripBox = el("div", { class: "d-stripbox" }, strip);
const note = el("div", { class: "hint", text: "Part of the ribbon at true pixel size, showing how the tiles join." });
const tile = document.createElement("canvas");

let frameRequest = 0;
let shown: () => boolean = () => true;
const framers: ((t: number, playing: boolean) => void)[] = [];

/** Runs fn after each preview frame with its moment (the music strip, the sound, the timecode). */
export function onPreviewFrame(fn: (t: number, playing: boolean) => void): void {
  framers.push(fn);
}

/** Whether the designer is on screen. */
export function previewShown(): boolean {
  return shown();
}

let held = false;

/** Holds the preview while a build paints its frames (the page has no time for both); a release draws again. */
export function holdPreview(on: boolean): void {
  held = on;
  if (!on) startPreview();
}

function moves(): boolean {
  return editor.doc.mode === "scrolling" || isAnimated(editor.doc);
}

function setPlayText(): void {
  play.textContent = editor.clock.playing ? "❚❚ Pause" : "▶ Play";
}

/** Draws one preview frame at the clock's moment. */
function drawFrame(): void {
  const { doc, clock, strips } = editor;
  const now = performance.now();
  const t = clock.moment(now, doc.loop);
  const frames = Math.round(doc.loop * designFps);
  const f = previewFrame(t, doc.loop);
  const animated = isAnimated(doc);
  if (animated) {
    clock.pausedAt = t;
    strips.paint(doc, t, hasOwnScroll(doc) ? { frame: f, frames } : null);
  }
  const [W, H] = [Math.min(doc.w, stripWidth), doc.h];
  if (tile.width !== W || tile.height !== H) {
    tile.width = W;
    tile.height = H;
  }
  const off = scrollOffset(doc, f, frames);
  drawTileFrame(tile.getContext("2d")!, doc, strips, off.x, off.y, t);
  const width = Math.max(200, stripBox.clientWidth);
  if (strip.width !== width || strip.height !== H) {
    strip.width = width;
    strip.height = H;
    strip.style.width = `${width}px`;
  }
  const ctx = strip.getContext("2d")!;
  if (namesPreviewing()) drawNamesPreview(ctx, width, t);
  else for (let x = 0; x < width; x += doc.w) ctx.drawImage(tile, x, 0);
  if (animated) refreshStage();
  bar.hidden = !moves();
  scrub.max = String(doc.loop);
  scrub.value = String(t);
  time.textContent = timeText(t, doc.loop) + (doc.tc.on ? ` · TC ${clipTimecode(doc.tc.start, t, tcRate(currentAnalysis()))}` : "");
  for (const fn of framers) fn(t, clock.playing);
}

function loop(): void {
  frameRequest = 0;
  if (held) return;
  drawFrame();
  if (((moves() && editor.clock.playing) || namesPreviewing()) && shown()) frameRequest = requestAnimationFrame(loop);
}

/** Plays from a little before t, so what starts there is seen. */
export function playNear(t: number): void {
  editor.clock.playNear(performance.now(), t, editor.doc.loop);
  setPlayText();
  startPreview();
}

/** Shows moment t: playing on from there, or paused there. */
export function seekTo(t: number): void {
  const { clock } = editor;
  if (clock.playing) {
    clock.pausedAt = t;
    clock.play(performance.now());
  } else clock.scrub(t);
  if (frameRequest) cancelAnimationFrame(frameRequest);
  frameRequest = 0;
  startPreview();
}

/** Pauses at t. */
export function pauseAt(t: number): void {
  editor.clock.scrub(t);
  setPlayText();
  if (frameRequest) cancelAnimationFrame(frameRequest);
  frameRequest = 0;
  startPreview();
}

/** Starts the preview loop (or draws the one frame of a design that doesn't move). */
export function startPreview(): void {
  if (frameRequest) return;
  loop();
}

export function previewParts(isShown: () => boolean): HTMLElement[] {
  shown = isShown;
  play.addEventListener("click", () => {
    const { clock, doc } = editor;
    if (clock.playing) clock.pause(performance.now(), doc.loop);
    else clock.play(performance.now());
    setPlayText();
    startPreview();
  });
  scrub.addEventListener("input", () => {
    editor.clock.scrub(Number(scrub.value));
    setPlayText();
    if (frameRequest) cancelAnimationFrame(frameRequest);
    frameRequest = 0;
    startPreview();
  });
  return [bar, stripBox, note];
}
