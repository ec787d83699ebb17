// Builds from the designer: a still or scrolling tile as one picture the server makes a clip of,
// an animated one streamed frame by frame, and the clip handed to the converter.

import { apiCall, type AnswerOf } from "../api";
import { loadMadeClip } from "../converter/shared";
import type { DesignClip } from "../routes";
import { fileBase, fileName } from "./buildname";
import { designFps } from "./clock";
import { drawTileFrame, LayerStrips, renderSpan } from "./compose";
import { fontString } from "./fonts";
import { scrollOffset } from "./scroll";
import { buildMusic } from "./track";
import { streamBuild } from "./stream";
import { newPicture } from "./surface";
import type { DesignDoc } from "./types";

export const noLayers = "Add some text or a logo first.";

/** Waits for the fonts the text layers use and the ones the document keeps. */
export async function fontsLoaded(doc: DesignDoc): Promise<void> {
  await Promise.all(doc.layers.filter((l) => l.type === "text").map((l) => document.fonts.load(fontString(l)).catch(() => [])));
  await document.fonts.ready;
}

function sideways(doc: DesignDoc): boolean {
  return doc.mode === "scrolling" && (doc.dir === "left" || doc.dir === "right");
}

/** Hands the answer to the converter with the facts. */
function handOff(doc: DesignDoc, answer: DesignClip, facts: string[], length: number | undefined): void {
  (document.querySelector<HTMLInputElement>('input[name=appmode][value=convert]'))?.click();
  loadMadeClip({ ...answer, edgePad: doc.bgMode !== "solid" }, { content: sideways(doc) ? "scrolling" : "static", facts, length });
}

/** The still or scrolling build: the canvas at the paused moment as one PNG. */
export async function pictureBuild(doc: DesignDoc, folder: string, t: number): Promise<void> {
  if (!doc.layers.length) throw new Error(noLayers);
  const [canvas, ctx] = newPicture(doc.w, doc.h);
  renderSpan(ctx, doc, 0, doc.w, t);
  const scrolling = doc.mode === "scrolling";
  const answer = await apiCall("design/build", {
    name: doc.name, folder, png: canvas.toDataURL("image/png"), design: JSON.stringify(doc),
    mode: scrolling ? "scrolling" : "static", direction: doc.dir, length: doc.loop, moves: doc.moves,
  });
  handOff(doc, answer, ["From the Designer"], scrolling ? doc.loop : undefined);
}

/** The answer an animated build hands on. */
export function streamAnswer(doc: DesignDoc, closed: AnswerOf<"design/stream/close">): DesignClip {
  const scroll = sideways(doc)
    ? { scrolling: true, direction: doc.dir, speed: (doc.w * doc.moves) / doc.loop, seamless: true, share: 1 }
    : { scrolling: false, seamless: false, share: 0 };
  return {
    info: closed.info, folder: closed.folder, design: true, level: null, background: doc.bg.toUpperCase(),
    tc: doc.tc.on ? doc.tc.start : "", scroll,
  };
}

/** The animated build: every frame painted at 50 fps and streamed. Returns false when stopped. */
export async function animatedBuild(doc: DesignDoc, folder: string, progress: (percent: number) => void, stopped: () => boolean): Promise<boolean> {
  const { w: W, h: H } = doc;
  const frames = Math.round(doc.loop * designFps);
  const strips = new LayerStrips();
  const [, ctx] = newPicture(W, H, true);
  const music = buildMusic(doc);
  const closed = await streamBuild({
    name: doc.name, folder, design: JSON.stringify(doc), file: fileName(fileBase(doc.name), doc.mode === "scrolling" ? "_scroll" : "_animated"),
    w: W, h: H, fps: designFps, frames, music,
  }, {
    paint(x, F) {
      const t = x / designFps;
      strips.paint(doc, t, { frame: x, frames: F });
      const off = scrollOffset(doc, x, F);
      drawTileFrame(ctx, doc, strips, off.x, off.y, t);
      return ctx.getImageData(0, 0, W, H).data;
    },
    progress,
    stopped,
  });
  if (!closed) return false;
  const facts = ["Animated, from the Designer"];
  if (doc.tc.on) facts.push(`Timecode from ${doc.tc.start} on every file`);
  handOff(doc, streamAnswer(doc, closed), facts, doc.loop);
  return true;
}
