// Fonts a design carries, registered with the engine under their family names.

import { dropLayouts } from "./textlayout";
import type { KeptFont } from "./types";

const registered = new Set<string>();
let onLoaded: () => void = () => {};

/** Sets what happens when a kept font has loaded (layouts and pictures dropped, the canvas redrawn). */
export function onKeptFontLoaded(fn: () => void): void {
  onLoaded = fn;
}

/** Registers each font not yet registered with the same name, weight, style and source. */
export function registerKeptFonts(fonts: KeptFont[]): void {
  for (const f of fonts) {
    const key = JSON.stringify([f.name, f.weight ?? "", f.style ?? "", f.src.length, f.src.slice(-48)]);
    if (registered.has(key)) continue;
    registered.add(key);
    const face = new FontFace(f.name, `url(${JSON.stringify(f.src)})`, { weight: f.weight ?? "normal", style: f.style ?? "normal" });
    document.fonts.add(face);
    face.load().then(() => {
      dropLayouts();
      onLoaded();
    }, () => {});
  }
}
