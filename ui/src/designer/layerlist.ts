// The layer list: one row per layer from the top down, with its buttons.

import { el, replace } from "../dom";
import { afterPointer } from "../pointer";
import { commit, editor, onRebuild, redraw } from "./editor";
import { fillColour } from "./fill";
import { displayName, duplicateLayer, moveLayer, removeLayer } from "./layerops";
import type { DesignLayer } from "./types";

const list = el("div", { id: "dLayers", class: "d-layers" });
let selectionChanged: () => void = () => {};

/** Sets what follows a new selection (the properties panel). */
export function onListSelect(fn: () => void): void {
  selectionChanged = fn;
}

function icon(l: DesignLayer): HTMLElement {
  const box = el("span", { class: "d-icon" });
  if (l.type === "image" && l.src) box.append(el("img", { src: l.src, alt: "" }));
  else if (l.type === "shape") box.style.background = fillColour(l.fill, "#ffffff");
  else if (l.type === "paint") box.textContent = "🖌";
  else if (l.type === "video") box.textContent = "🎬";
  else {
    box.textContent = "T";
    box.style.color = l.color ?? "#ffffff";
    box.style.background = editor.doc.bg;
  }
  return box;
}

function act(fn: () => number): void {
  editor.selected = fn();
  commit(true);
}

function row(l: DesignLayer, i: number): HTMLElement {
  const { doc } = editor;
  const name = el("span", { class: "d-name", text: displayName(l) });
  name.addEventListener("dblclick", () => {
    const answer = prompt("Name this layer:", l.name ?? displayName(l));
    if (answer === null) return;
    l.name = answer.trim();
    commit(true);
  });
  const b = (text: string, title: string, fn: () => void) => el("button", { type: "button", class: "small", text, title, "aria-label": title, onclick: (e: Event) => {
    e.stopPropagation();
    fn();
  } });
  const r = el("div", { class: i === editor.selected ? "d-row selected" : "d-row", "data-index": i }, icon(l), name,
    b("↑", "Bring forward", () => act(() => moveLayer(doc, i, 1))),
    b("↓", "Send backward", () => act(() => moveLayer(doc, i, -1))),
    b("⧉", "Duplicate", () => act(() => duplicateLayer(doc, i))),
    b(l.hidden ? "◌" : "●", l.hidden ? "Show" : "Hide", () => act(() => ((l.hidden = !l.hidden), i))),
    b(l.lock ? "🔒" : "🔓", l.lock ? "Unlock (let it move on the canvas)" : "Lock (stop it moving on the canvas)", () => act(() => ((l.lock = !l.lock), i))),
    b("✕", "Delete", () => act(() => removeLayer(doc, i))));
  r.addEventListener("click", () => {
    if (editor.selected === i) return;
    editor.selected = i;
    afterPointer(() => {
      drawList();
      selectionChanged();
      redraw();
    });
  });
  return r;
}

export function drawList(): void {
  const { layers } = editor.doc;
  if (!layers.length) {
    replace(list, el("div", { class: "hint", text: "Add text, a logo or a shape to start." }));
    return;
  }
  replace(list, ...layers.map((l, i) => row(l, i)).reverse());
}

export function layerList(): HTMLElement {
  onRebuild(() => afterPointer(drawList));
  return list;
}
