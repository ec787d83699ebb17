// The section shown now. A leaf: the sections read it and switch through it here, so none of
// them imports the switch (modes.ts), which imports every section.

import type { Mode } from "./section";

export let mode: Mode = "convert";

let switcher: (next: string) => void = () => {};

/** The switch records the section it shows. */
export function setCurrent(next: Mode): void {
  mode = next;
}

/** The switch hands over how it shows a section. */
export function setSwitcher(show: (next: string) => void): void {
  switcher = show;
}

/** Shows the section of that mode. */
export function showSection(next: string): void {
  switcher(next);
}
