// Which fonts the browser engine has, and how a family name enters a font description.

import { newPicture } from "./surface";

export const fontCandidates = [
  "Arial", "Arial Black", "Arial Narrow", "Helvetica", "Helvetica Neue", "Verdana", "Tahoma", "Trebuchet MS",
  "Segoe UI", "Calibri", "Bahnschrift", "Franklin Gothic Medium", "Gill Sans", "Futura", "Avenir Next", "Impact",
  "Haettenschweiler", "Rockwell", "Georgia", "Times New Roman", "Palatino Linotype", "Palatino", "Cambria",
  "Courier New", "Lucida Console", "Consolas", "Comic Sans MS",
];

/**
 * Returns the family as a CSS string: a quote or backslash left bare would make the engine
 * refuse the whole font description without a word.
 */
export function cssFamily(name: string): string {
  return '"' + name.replace(/[\\"]/g, "\\$&").replace(/[\n\r\f]/g, "\\a ") + '"';
}

/** The font description of a text: "italic ", "bold ", the size in px, the family and the fallback. */
export function fontString(o: { font?: string; size?: number; bold?: boolean; italic?: boolean }): string {
  return `${o.italic ? "italic " : ""}${o.bold ? "bold " : ""}${o.size ?? 44}px ${cssFamily(o.font ?? "Arial")}, sans-serif`;
}

const probeText = "mmmmmmmmmmlliWW@#0123";
const fallbacks = ["monospace", "serif", "sans-serif"];
const present = new Map<string, boolean>();
let measurer: CanvasRenderingContext2D | null = null;

/** Whether the engine has the font: its test text measures differently from a fallback's. */
export function hasFont(name: string): boolean {
  let known = present.get(name);
  if (known === undefined) {
    measurer ??= newPicture(1, 1)[1];
    const width = (font: string) => {
      measurer!.font = font;
      return measurer!.measureText(probeText).width;
    };
    known = fallbacks.some((f) => width(`72px ${cssFamily(name)}, ${f}`) !== width(`72px ${f}`));
    present.set(name, known);
  }
  return known;
}

/** The candidates the engine has, in their order. */
export function foundFonts(): string[] {
  return fontCandidates.filter(hasFont);
}

/** The first of the wanted fonts that was found, else the first found, else "Arial". */
export function pickFont(wanted: string, found: string[]): string {
  return found.includes(wanted) ? wanted : found[0] ?? "Arial";
}
