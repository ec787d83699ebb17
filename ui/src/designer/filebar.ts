// Undo and redo, New, Open… and Save file.

import { showBanner } from "../banner";
import { el } from "../dom";
import { designFileName, isDesignFile, normalizeDoc } from "./doc";
import { commit, editor, freshDesign, onUndoState, stepHistory, useDoc } from "./editor";

const undo = el("button", { type: "button", id: "dUndo", text: "↶ Undo", disabled: true });
const redo = el("button", { type: "button", id: "dRedo", text: "↷ Redo", disabled: true });
const fresh = el("button", { type: "button", id: "dNew", text: "New" });
const open = el("button", { type: "button", id: "dOpen", text: "Open…" });
const save = el("button", { type: "button", id: "dSave", text: "Save file" });
const picker = el("input", { type: "file", accept: ".json,application/json", hidden: true });

/** Returns the design in a file's text, or throws why it isn't one. */
function readDesignFile(text: string): unknown {
  const parsed: unknown = JSON.parse(text);
  if (!isDesignFile(parsed)) throw new Error("it isn’t a Lumastrider design");
  return parsed;
}

async function openFile(file: File): Promise<void> {
  try {
    const doc = normalizeDoc(readDesignFile(await file.text()));
    useDoc(doc);
    commit(true);
    showBanner("");
  } catch (err) {
    showBanner(`Couldn’t open ${file.name}: ${err instanceof Error ? err.message : String(err)}`);
  }
}

function download(): void {
  const copy = structuredClone(editor.doc);
  const blob = new Blob([JSON.stringify(copy, null, 1)], { type: "application/json" });
  const url = URL.createObjectURL(blob);
  const a = el("a", { href: url, download: designFileName(copy.name) });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export function fileBar(): HTMLElement {
  undo.addEventListener("click", () => stepHistory(false));
  redo.addEventListener("click", () => stepHistory(true));
  onUndoState((canUndo, canRedo) => {
    undo.disabled = !canUndo;
    redo.disabled = !canRedo;
  });
  fresh.addEventListener("click", () => {
    if (editor.doc.layers.length && !confirm("Start a new design? Save this one first if you want to keep it.")) return;
    useDoc(freshDesign(), 0);
    commit(true);
  });
  open.addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    const file = picker.files?.[0];
    picker.value = "";
    if (file) void openFile(file);
  });
  save.addEventListener("click", download);
  return el("div", { class: "d-files" },
    el("div", { class: "row" }, undo, redo, fresh, open, save, picker),
    el("div", { class: "hint", text: "Your design saves itself as you go. Save file keeps a copy you can open on another computer." }));
}
