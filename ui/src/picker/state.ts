// The picker's state: the screen list and its companions, loaded from the screens API and the
// page's settings, and saved at once to the settings and 400 ms after the last change to the program.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import { Debounce, getSetting, setSetting } from "../settings";
import { applyDefault, type MyDefault } from "./defaults";
import type { FullLengths } from "./fulllength";
import type { ScreensDoc } from "../routes";
import { isSlot, leagueOf, type Screen } from "./screen";

export const picker = {
  list: [] as Screen[],
  defaults: [] as Screen[],
  fullLengths: {} as FullLengths,
  ticked: {} as Record<string, boolean>,
  myDefault: null as MyDefault | null,
  tab: "A-League",
  editing: false,
  search: "",
  slotMessages: ["", "", ""],
  loaded: false,
  /** A reload asked for while edit mode was on, done when it ends. */
  reloadHeld: false,
};

/** Adds the custom slots 1 to 3 that the list lacks, at its end. */
export function addSlots(list: Screen[]): Screen[] {
  for (const slot of [1, 2, 3]) {
    if (!list.some((s) => s.slot === slot)) list.push({ venue: "", screen: "", w: 0, h: 0, on: false, slot });
  }
  return list;
}

/** "edit" when an editor made the change and redraws itself; "all" otherwise. */
export type ChangeSource = "all" | "edit";

const listeners: ((source: ChangeSource) => void)[] = [];

/** Calls fn after every load and every change of the ticks or the list. */
export function onPickerChange(fn: (source: ChangeSource) => void): void {
  listeners.push(fn);
}

function changed(source: ChangeSource = "all"): void {
  for (const fn of listeners) fn(source);
}

const poster = new Debounce(400, () => void post());

async function post(): Promise<void> {
  pending = false;
  try {
    await apiCall("screens/save", { screens: picker.list });
  } catch (err) {
    showBanner("Couldn’t save the screen list: " + (err instanceof Error ? err.message : String(err)));
  }
}

let pending = false;
/** Counts the changes of the list, so that a load can tell whether one came while it waited. */
let edits = 0;

/** Stores the list in the settings at once and schedules its post to the program. */
export function saveList(source: ChangeSource = "all"): void {
  setSetting("screens", picker.list);
  pending = true;
  edits++;
  poster.schedule();
  changed(source);
}

/** Stores the ticked full lengths. */
export function saveFull(): void {
  setSetting("fullLengths", picker.ticked);
  changed();
}

/** Stores my default (null forgets it). */
export function saveMyDefault(d: MyDefault | null): void {
  picker.myDefault = d;
  setSetting("myDefault", d);
  changed();
}

/** Ticks my default and saves. */
export function tickMyDefault(): void {
  if (!picker.myDefault) return;
  picker.ticked = applyDefault(picker.list, picker.myDefault);
  saveFull();
  saveList();
}

/** Loads the list: from the program when it has a saved one, else the stored list, else the built-in one. */
export async function loadScreens(): Promise<void> {
  if (pending) {
    poster.drop();
    await post();
  }
  const before = edits;
  let list: Screen[];
  let doc: ScreensDoc | null = null;
  try {
    doc = await apiCall("screens");
  } catch {
    // the stored list stands in for the program's
  }
  // A change made while the answer was on its way is newer than the answer, and its post is
  // already scheduled: keep it (the revision that post makes brings the next load).
  if (edits !== before) {
    changed();
    return;
  }
  const stored = getSetting<Screen[] | null>("screens", null);
  if (doc) {
    picker.defaults = Array.isArray(doc?.defaults) ? doc.defaults : [];
    picker.fullLengths = doc?.fullLengths && typeof doc.fullLengths === "object" ? doc.fullLengths : {};
    list = doc?.saved && Array.isArray(doc.screens) ? doc.screens : Array.isArray(stored) ? stored : doc?.screens ?? [];
  } else {
    list = Array.isArray(stored) ? stored : [];
  }
  picker.list = addSlots(list);
  picker.ticked = getSetting<Record<string, boolean>>("fullLengths", {}) ?? {};
  picker.myDefault = getSetting<MyDefault | null>("myDefault", null);
  if (!picker.loaded && picker.myDefault) picker.ticked = applyDefault(picker.list, picker.myDefault);
  picker.loaded = true;
  const tab = getSetting<string | null>("tab", null);
  const first = picker.list.find((s) => s.on && !isSlot(s));
  picker.tab = tab ?? (first ? leagueOf(first) : "A-League");
  changed();
}

/** Reloads when edit mode is off; otherwise holds the reload until it ends. */
export function reloadScreens(): void {
  if (picker.editing) picker.reloadHeld = true;
  else void loadScreens();
}

/** Turns edit mode on or off; leaving it runs a held reload. */
export function setEditing(on: boolean): void {
  picker.editing = on;
  if (!on && picker.reloadHeld) {
    picker.reloadHeld = false;
    void loadScreens();
  } else changed();
}

/** Replaces the list with the default list and the custom slots, then applies my default. */
export function restoreDefaults(): void {
  const slots = picker.list.filter((s) => s.slot);
  picker.list = addSlots([...structuredClone(picker.defaults), ...slots]);
  if (picker.myDefault) {
    picker.ticked = applyDefault(picker.list, picker.myDefault);
    saveFull();
  }
  saveList();
}
