// The music strip under the preview: the track's loudness, its beats, the markers and the
// moment shown; a click moves the moment there.

import { el } from "../dom";
import { animTable } from "./animtypes";
import { musicFor } from "./beats";
import { editor } from "./editor";
import { fxTable } from "./fxtypes";
import { seekTo } from "./preview";
import type { DesignDoc } from "./types";

const height = 46;
const canvas = el("canvas", { id: "dMusicStrip", class: "d-musicstrip", height });

/** Whether the strip shows: music, markers, or anything that follows the music. */
export function stripShown(doc: DesignDoc): boolean {
  return !!doc.music || doc.marks.length > 0 || doc.fx.some((f) => fxTable[f.type]?.group !== "set")
    || doc.layers.some((l) => l.anims.some((a) => animTable[a.type]?.kind === "react"));
}

/** Draws the strip at moment t. */
export function drawMusicStrip(t: number): void {
  const { doc } = editor;
  canvas.hidden = !stripShown(doc);
  if (canvas.hidden) return;
  const width = Math.max(200, canvas.parentElement?.clientWidth ?? 200);
  if (canvas.width !== width) {
    canvas.width = width;
    canvas.style.width = `${width}px`;
  }
  const ctx = canvas.getContext("2d")!;
  const m = musicFor(doc);
  const at = (s: number) => (s / doc.loop) * width;
  ctx.clearRect(0, 0, width, height);
  ctx.fillStyle = "rgba(255, 255, 255, 0.06)";
  ctx.fillRect(0, 0, width, height);
  ctx.fillStyle = "rgba(64, 140, 255, 0.55)";
  for (let x = 0; x < width; x++) {
    const h = m.musicLevel("all", (x / width) * doc.loop) * 30;
    if (h > 0) ctx.fillRect(x, height - h, 1, h);
  }
  ctx.fillStyle = "#ffb300";
  for (const b of m.beatList("beat")) if (b >= 0 && b < doc.loop) ctx.fillRect(at(b), height - 6, 1.5, 6);
  ctx.font = "11px sans-serif";
  ctx.textBaseline = "top";
  for (const mark of doc.marks) {
    if (mark.t > doc.loop) continue;
    ctx.fillStyle = "#ff4fa3";
    ctx.fillRect(at(mark.t), 0, 2, height);
    ctx.fillText(mark.name, at(mark.t) + 4, 2);
  }
  ctx.fillStyle = "#ffffff";
  ctx.fillRect(at(t), 0, 1, height);
}

export function musicStrip(): HTMLElement {
  canvas.addEventListener("click", (e) => {
    const box = canvas.getBoundingClientRect();
    seekTo(Math.max(0, Math.min(editor.doc.loop - 0.001, ((e.clientX - box.left) / box.width) * editor.doc.loop)));
  });
  return el("div", { class: "d-stripbox" }, canvas);
}
