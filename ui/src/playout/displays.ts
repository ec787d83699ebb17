// The display list of the Output card and the choice kept in it.

import type { PlayDisplay } from "../routes";

export interface DisplayOption { value: string; label: string }

/** Returns the entries: a browser window without the own window or without displays, then each display. */
export function displayOptions(displays: PlayDisplay[], native: boolean): DisplayOption[] {
  const out: DisplayOption[] = !native || displays.length === 0 ? [{ value: "", label: "A browser window" }] : [];
  for (const d of displays) {
    const where = d.control ? " (Lumastrider is on this one)" : d.main ? " (main screen)" : "";
    out.push({ value: String(d.id), label: `${d.name} · ${d.w} × ${d.h}${where}` });
  }
  return out;
}

/** Returns the choice: the current one while offered, else the first display without the program's window. */
export function chooseDisplay(options: DisplayOption[], displays: PlayDisplay[], current: string): string {
  if (options.some((o) => o.value === current)) return current;
  const free = displays.find((d) => !d.control);
  if (free) return String(free.id);
  return options[0]?.value ?? "";
}
