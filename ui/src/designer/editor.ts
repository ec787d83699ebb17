// The design being edited: the one document, the selection, its commits, autosave and undo.

import { byId } from "../dom";
import { Debounce, getSetting, mirrorSettings, writeSetting } from "../settings";
import { DesignClock } from "./clock";
import { LayerStrips } from "./compose";
import { defaultDesign, normalizeDoc } from "./doc";
import { foundFonts, pickFont } from "./fonts";
import { registerKeptFonts } from "./keptfonts";
import { dropPictures } from "./raster";
import type { DesignDoc } from "./types";
import { UndoHistory } from "./undo";

export const storageKey = "design";
export const tooBig = "This design is too big to keep in the app. Use Save file to keep it.";

type Listener = () => void;
const redrawers: Listener[] = [];
const rebuilders: Listener[] = [];
const undoStates: ((canUndo: boolean, canRedo: boolean) => void)[] = [];

export const editor = {
  doc: null as unknown as DesignDoc,
  /** The selected layer's index, −1 for none. */
  selected: -1,
  strips: new LayerStrips(),
  clock: new DesignClock(performance.now()),
  undo: new UndoHistory((u, r) => undoStates.forEach((fn) => fn(u, r))),
};

/** Runs fn on every redraw (the canvas, the previews). */
export function onRedraw(fn: Listener): void {
  redrawers.push(fn);
}

/** Runs fn after a structural change or a new document (the fields and build controls). */
export function onRebuild(fn: Listener): void {
  rebuilders.push(fn);
}

export function onUndoState(fn: (canUndo: boolean, canRedo: boolean) => void): void {
  undoStates.push(fn);
}

export function redraw(): void {
  for (const fn of redrawers) fn();
}

export function rebuild(): void {
  for (const fn of rebuilders) fn();
}

/** The build note under the build button. */
export function setBuildNote(text: string): void {
  byId("dBuildNote").textContent = text;
}

let unsaved = false;

function save(): void {
  unsaved = false;
  if (writeSetting(storageKey, editor.doc)) {
    setBuildNote("");
    mirrorSettings();
  } else setBuildNote(tooBig);
}

const autosave = new Debounce(300, save);

// A page closed within the 300 ms still keeps its last edit.
addEventListener("pagehide", () => {
  if (!unsaved) return;
  autosave.drop();
  save();
});

/** Schedules the stored copy (the edits that take no undo snapshot of their own stop here). */
export function touch(): void {
  unsaved = true;
  autosave.schedule();
}

/** Every edit ends here: the canvas is redrawn, the copy stored and an undo snapshot taken. */
export function commit(structural: boolean): void {
  redraw();
  touch();
  if (structural) {
    editor.undo.take(editor.doc);
    rebuild();
  } else editor.undo.takeLater(() => editor.doc);
}

/** The default design with the font the computer has. */
export function freshDesign(): DesignDoc {
  return defaultDesign(pickFont("Arial Black", foundFonts()));
}

/** Makes a normalised document the one being edited, selecting the layer asked for (or the top one). */
export function useDoc(doc: DesignDoc, select = doc.layers.length - 1): void {
  editor.doc = doc;
  editor.selected = Math.min(select, doc.layers.length - 1);
  dropPictures();
  registerKeptFonts(doc.fonts);
}

/** Loads the stored design, or the default one; nothing is committed. */
export function loadStored(): void {
  const stored = getSetting<unknown>(storageKey, null);
  const usable = stored !== null && typeof stored === "object" && Array.isArray((stored as { layers?: unknown }).layers);
  useDoc(usable ? normalizeDoc(stored) : freshDesign());
  editor.undo.take(editor.doc);
}

/** Steps the history back (or forward), keeping the selected layer when it is still there. */
export function stepHistory(forward: boolean): void {
  const was = editor.doc.layers[editor.selected]?.id;
  const back = forward ? editor.undo.redo(editor.doc) : editor.undo.undo(editor.doc);
  if (back === null) return;
  const doc = normalizeDoc(back);
  const index = doc.layers.findIndex((l) => l.id === was);
  useDoc(doc, index >= 0 ? index : Math.min(editor.selected, doc.layers.length - 1));
  commit(true);
  editor.undo.settle(editor.doc);
}
