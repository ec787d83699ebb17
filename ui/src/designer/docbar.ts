// The bar above the stage: the design's name, the canvas size and the background.

import { showBanner } from "../banner";
import { el, replace } from "../dom";
import { rescaleDesign, resizeWidth, setBgFill, setBgMode, sizeRefusal } from "./doc";
import { commit, editor, onRebuild, touch } from "./editor";
import { fillEditor } from "./filleditor";
import type { BgMode } from "./types";

const name = el("input", { type: "text", id: "dName", placeholder: "Sponsor name" });
const width = el("input", { type: "number", id: "dWidth", min: 16, max: 8192, step: 1 });
const height = el("input", { type: "number", id: "dHeight", min: 8, max: 1080, step: 1 });
const bg = el("input", { type: "color", id: "dBg" });
const bgMode = el("select", { id: "dBgMode" },
  el("option", { value: "solid", text: "Solid colour" }),
  el("option", { value: "v", text: "Gradient, top to bottom" }),
  el("option", { value: "h", text: "Gradient, left to right" }),
  el("option", { value: "grad", text: "Your own gradient…" }));
const bg2 = el("input", { type: "color", id: "dBg2" });
const fadesTo = el("label", { class: "d-field" }, "Fades to", bg2);
const ownFill = el("div", { id: "dBgFill", class: "d-bar" });
const sizeFields = [el("label", { class: "d-field" }, "Tile width (px)", width), el("label", { class: "d-field" }, "Height (px)", height)];

function fill(): void {
  const { doc } = editor;
  name.value = doc.name;
  width.value = String(doc.w);
  height.value = String(doc.h);
  bg.value = doc.bg;
  bgMode.value = doc.bgMode;
  bg2.value = doc.bg2;
  fadesTo.hidden = doc.bgMode !== "v" && doc.bgMode !== "h";
  if (doc.bgMode === "grad") replace(ownFill, fillEditor("bgFill", "Your own gradient", doc.bgFill, false, (f) => setBgFill(editor.doc, f)));
  else replace(ownFill);
  for (const f of sizeFields) f.hidden = doc.canvas !== "tile";
}

// A typed size outside its range is refused and the field shows the old value again.
function sizeChange(which: "w" | "h", field: HTMLInputElement): void {
  const value = Number(field.value);
  const refusal = field.value.trim() === "" ? sizeRefusal(which, NaN) : sizeRefusal(which, value);
  const { doc } = editor;
  if (refusal) {
    field.value = String(doc[which]);
    showBanner(refusal);
    return;
  }
  if (value === doc[which]) return;
  if (which === "h") rescaleDesign(doc, value);
  else resizeWidth(doc, value);
  commit(true);
}

/** The bar, with the add buttons and the zoom after the background fields, and the own gradient under it. */
export function docBar(...more: HTMLElement[]): HTMLElement[] {
  name.addEventListener("input", () => {
    editor.doc.name = name.value;
    touch();
  });
  width.addEventListener("change", () => sizeChange("w", width));
  height.addEventListener("change", () => sizeChange("h", height));
  bg.addEventListener("input", () => {
    editor.doc.bg = bg.value;
    commit(false);
  });
  bgMode.addEventListener("change", () => {
    setBgMode(editor.doc, bgMode.value as BgMode);
    commit(true);
  });
  bg2.addEventListener("input", () => {
    editor.doc.bg2 = bg2.value;
    commit(false);
  });
  onRebuild(fill);
  return [el("div", { class: "d-bar row" },
    el("label", { class: "d-field" }, "Design name", name),
    ...sizeFields,
    el("label", { class: "d-field" }, "Background", bg),
    el("label", { class: "d-field" }, "Fill", bgMode),
    fadesTo, ...more), ownFill];
}
