// The canvas settings of the Output card: what typed values make of the show's output, and how
// the show's output fills the form.

import type { PlayOutput } from "../routes";

/** The "Between clips" choices in seconds of cross-fade. */
export const fades: { value: number; label: string }[] = [
  { value: 0, label: "Cut" }, { value: 0.25, label: "Fade ¼ s" }, { value: 0.5, label: "Fade ½ s" }, { value: 1, label: "Fade 1 s" },
];

export interface CanvasTexts { w: string; h: string; rowW: string; fps: string }

function read(text: string): number | null {
  const n = Number(text);
  return text.trim() === "" || !Number.isFinite(n) ? null : n;
}

/**
 * Returns the canvas values of the typed texts, each held at its lower limit (empty gives the
 * default); evenness and the upper limits are the layout check's, whose message the desk shows.
 */
export function readCanvas(t: CanvasTexts): Pick<PlayOutput, "w" | "h" | "rowW" | "fps"> {
  const w = read(t.w);
  const h = read(t.h);
  const rowW = read(t.rowW);
  const fps = read(t.fps);
  return {
    w: Math.max(16, w === null ? 1920 : Math.round(w)),
    h: Math.max(16, h === null ? 1080 : Math.round(h)),
    rowW: Math.max(0, rowW === null ? 0 : Math.round(rowW)),
    fps: Math.max(1, fps === null ? 50 : fps),
  };
}

/** Returns the form's texts of the show's output: row width 0 empty, rate 0 as 50, an odd fade as a cut. */
export function canvasForm(out: PlayOutput): CanvasTexts & { fade: string } {
  const fade = fades.some((f) => f.value === out.fade) ? out.fade : 0;
  return { w: String(out.w), h: String(out.h), rowW: out.rowW ? String(out.rowW) : "", fps: String(out.fps || 50), fade: String(fade) };
}
