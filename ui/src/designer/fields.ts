// Small controls of the properties panel: each writes straight into the document and commits.
// Each carries a key, so a rebuilt panel gives the focus back to the same control.

import { el } from "../dom";
import { commit } from "./editor";
import { clamp } from "./values";

/** A labelled number box, rounded and limited to lo..hi; set gets the new value. */
export function numberField(key: string, label: string, value: number, lo: number, hi: number, set: (v: number) => void, disabled = false): HTMLElement {
  const input = el("input", { type: "number", min: lo, max: hi, step: 1, value: Math.round(value), "data-key": key, disabled });
  input.addEventListener("input", () => {
    if (input.value.trim() === "" || !Number.isFinite(Number(input.value))) return;
    set(clamp(Math.round(Number(input.value)), lo, hi));
    commit(false);
  });
  return el("label", { class: "d-field" }, label, input);
}

/** A slider with its number box; both apply as they move. */
export function sliderField(key: string, label: string, value: number, lo: number, hi: number, set: (v: number) => void, unit = ""): HTMLElement {
  const range = el("input", { type: "range", min: lo, max: hi, step: 1, value, "data-key": key + ".range" });
  const box = el("input", { type: "number", min: lo, max: hi, step: 1, value: Math.round(value), "data-key": key });
  const apply = (from: HTMLInputElement, to: HTMLInputElement) => {
    if (from.value.trim() === "" || !Number.isFinite(Number(from.value))) return;
    const v = clamp(Math.round(Number(from.value)), lo, hi);
    to.value = String(v);
    set(v);
    commit(false);
  };
  range.addEventListener("input", () => apply(range, box));
  box.addEventListener("input", () => apply(box, range));
  return el("label", { class: "d-field" }, label, range, box, unit);
}

/** A tick; structural changes rebuild the panel after the click. */
export function tickField(key: string, label: string, on: boolean, set: (v: boolean) => void, structural = false): HTMLElement {
  const box = el("input", { type: "checkbox", "data-key": key });
  box.checked = on;
  box.addEventListener("change", () => {
    set(box.checked);
    commit(structural);
  });
  return el("label", { class: "d-tick" }, box, label);
}

export function colourField(key: string, label: string, value: string, set: (v: string) => void): HTMLElement {
  const input = el("input", { type: "color", value, "data-key": key });
  input.addEventListener("input", () => {
    set(input.value);
    commit(false);
  });
  return el("label", { class: "d-field" }, label, input);
}

/** A choice; it applies on change and rebuilds the panel. */
export function choiceField(key: string, label: string, value: string, options: [string, string][], set: (v: string) => void, structural = true): HTMLElement {
  const select = el("select", { "data-key": key }, ...options.map(([v, text]) => el("option", { value: v, text })));
  select.value = value;
  select.addEventListener("change", () => {
    set(select.value);
    commit(structural);
  });
  return el("label", { class: "d-field" }, label, select);
}

export function button(key: string, text: string, title: string, action: () => void): HTMLButtonElement {
  return el("button", { type: "button", "data-key": key, text, title: title || undefined, onclick: action });
}

/** A collapsible group titled with its summary; open groups stay open while the page is. */
const openGroups = new Set<string>();
export function group(key: string, title: string, summary: string, reset: (() => void) | null, ...body: HTMLElement[]): HTMLElement {
  const d = el("details", { class: "d-group", "data-key": key });
  d.open = openGroups.has(key);
  d.addEventListener("toggle", () => (d.open ? openGroups.add(key) : openGroups.delete(key)));
  return append(d, el("summary", {}, title, summary && el("span", { class: "hint", text: ` · ${summary}` })), ...body,
    reset && button(key + ".reset", "Reset", "", () => {
      reset();
      commit(true);
    }));
}

function append(d: HTMLElement, ...children: (HTMLElement | null | false | "")[]): HTMLElement {
  for (const c of children) if (c) d.append(c);
  return d;
}
