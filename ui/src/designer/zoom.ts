// The stage's zoom: the choices, the fit zoom and the columns a scrolled stage shows.

import { getSetting, setSetting } from "../settings";

export const zoomChoices: [value: string, label: string][] = [["fit", "Fit"], ["0.5", "½×"], ["1", "1×"], ["2", "2×"], ["4", "4×"]];
const zoomKey = "dzoom";

/** The fit zoom: the canvas across the stage less its margin. */
export function fitZoom(stageWidth: number, W: number): number {
  if (stageWidth <= 0) return 1;
  return Math.min(8, Math.max(0.01, (stageWidth - 40) / W));
}

/** The zoom of a choice on a stage stageWidth wide. */
export function zoomOf(choice: string, stageWidth: number, W: number): number {
  return choice === "fit" ? fitZoom(stageWidth, W) : Number(choice);
}

/** The stored choice, "fit" when missing or unknown. */
export function storedZoom(): string {
  const v = getSetting<unknown>(zoomKey, "fit");
  return zoomChoices.some(([c]) => c === v) ? (v as string) : "fit";
}

export function storeZoom(choice: string): void {
  setSetting(zoomKey, choice);
}

/** The screen columns of the inner box a stage scrolled by scroll shows (the box starts after an 18 px margin). */
export function visibleColumns(scroll: number, stageWidth: number, width: number): [from: number, to: number] {
  const from = Math.max(0, Math.min(width - 1, Math.floor(scroll - 18)));
  return [from, Math.max(from + 1, Math.min(width, Math.ceil(scroll - 18 + stageWidth)))];
}
