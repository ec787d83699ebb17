// Keys on the focused stage (copy, paste, duplicate, nudge, delete), and pictures pasted or
// dropped onto the designer.

import { addPictures } from "./addbar";
import { commit, editor } from "./editor";
import { duplicateLayer, pasteLayer, removeLayer } from "./layerops";
import { stageBox } from "./stage";

let copied = "";

function onStageKey(e: KeyboardEvent): void {
  const { doc } = editor;
  const l = doc.layers[editor.selected];
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.toLowerCase();
  if (ctrl && key === "c" && l) copied = JSON.stringify(l);
  else if (ctrl && key === "v" && copied) {
    const i = pasteLayer(doc, copied);
    if (i < 0) return;
    editor.selected = i;
    commit(true);
  } else if (ctrl && key === "d" && l) {
    editor.selected = duplicateLayer(doc, editor.selected);
    commit(true);
  } else if (!ctrl && e.key.startsWith("Arrow") && l && !l.lock) {
    const step = e.shiftKey ? 10 : 1;
    if (e.key === "ArrowLeft") l.x -= step;
    else if (e.key === "ArrowRight") l.x += step;
    else if (e.key === "ArrowUp") l.y -= step;
    else l.y += step;
    commit(false);
  } else if (!ctrl && (e.key === "Delete" || e.key === "Backspace") && l) {
    editor.selected = removeLayer(doc, editor.selected);
    commit(true);
  } else return;
  e.preventDefault();
}

function pictures(list: DataTransfer | null): File[] {
  return [...(list?.files ?? [])].filter((f) => f.type.startsWith("image/"));
}

/** Wires the stage's keys, and paste and drop of pictures within host. */
export function wireStageKeys(host: HTMLElement, typing: (t: EventTarget | null) => boolean, shown: () => boolean): void {
  stageBox.addEventListener("keydown", onStageKey);
  document.addEventListener("paste", (e) => {
    if (!shown() || typing(e.target)) return;
    const first = pictures(e.clipboardData)[0];
    if (!first) return;
    e.preventDefault();
    void addPictures([first], (_name, why) => `Couldn’t paste that picture: ${why}`);
  });
  host.addEventListener("dragover", (e) => {
    if (pictures(e.dataTransfer).length || e.dataTransfer?.types.includes("Files")) e.preventDefault();
  });
  stageBox.addEventListener("drop", (e) => {
    const files = pictures(e.dataTransfer);
    if (!files.length) return;
    e.preventDefault();
    void addPictures(files);
  });
}
