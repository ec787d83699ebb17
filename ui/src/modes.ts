// The switch between the page's six sections.

import { setCurrent, setSwitcher } from "./current";
import { byId, el, setRadio } from "./dom";
import type { Section } from "./section";
import { setSetting } from "./settings";
import { batch } from "./sections/batch";
import { converter } from "./sections/converter";
import { designer } from "./sections/designer";
import { pattern } from "./sections/pattern";
import { playlist } from "./sections/playlist";
import { playout } from "./sections/playout";

/** The sections in the order of the top bar. */
export const sections: Section[] = [converter, designer, batch, pattern, playlist, playout];

/** Builds the group of radio buttons "appmode" in the top bar. */
export function wireModes(): void {
  setSwitcher(setMode);
  const group = byId("modes");
  for (const s of sections) {
    group.append(el("label", {},
      el("input", { type: "radio", name: "appmode", value: s.mode, onchange: () => setMode(s.mode) }),
      el("span", { text: s.label })));
  }
}

/** Shows a section: marks the body with its state, ticks its radio, stores it and lets it refresh. */
export function setMode(next: string): void {
  const section = sections.find((s) => s.mode === next) ?? converter;
  setCurrent(section.mode);
  for (const s of sections) if (s.state) document.body.classList.remove(s.state);
  if (section.state) document.body.classList.add(section.state);
  setRadio("appmode", section.mode);
  setSetting("mode", section.mode);
  section.opened?.();
}
