// Small form controls the picker's editors share.

import { el } from "../dom";

/** When a field hands its value on: once it is changed (left, or stepped with the arrows), or at every keystroke. */
export type FieldEvent = "change" | "input";

function showNumber(input: HTMLInputElement, value: number | undefined, placeholder: boolean): void {
  input.value = value === undefined || value === 0 && placeholder ? "" : String(value);
}

/**
 * Returns a number field that calls onchange with its value ("" when empty); a number that
 * onchange returns is the value the record took, shown in the field in place of what was typed.
 */
export function numberField(value: number | undefined, attrs: Record<string, string | number>,
  onchange: (v: string) => number | void, event: FieldEvent = "change"): HTMLInputElement {
  const input = el("input", { type: "number", ...attrs });
  const placeholder = attrs.placeholder !== undefined;
  showNumber(input, value, placeholder);
  if (event === "input") input.addEventListener("input", () => onchange(input.value.trim()));
  // Once the field is left (or stepped), it shows what the record took.
  input.addEventListener("change", () => {
    const took = onchange(input.value.trim());
    if (typeof took === "number") showNumber(input, took, placeholder);
  });
  return input;
}

/** Returns a text field that calls onchange with its value. */
export function textField(value: string | undefined, attrs: Record<string, string>, onchange: (v: string) => void,
  event: FieldEvent = "change"): HTMLInputElement {
  const input = el("input", { type: "text", ...attrs });
  input.value = value ?? "";
  input.addEventListener(event, () => onchange(input.value));
  return input;
}

/** Returns a label of an editor row: a box of its own, so neighbouring labels never run together. */
export function label(text: string): HTMLSpanElement {
  return el("span", { class: "picker-label", text });
}

/** Returns a select of [value, label] options that calls onchange with the value. */
export function selectField(value: string, options: [string, string][], onchange: (v: string) => void): HTMLSelectElement {
  const select = el("select", {}, ...options.map(([v, label]) => el("option", { value: v, text: label })));
  select.value = value;
  select.addEventListener("change", () => onchange(select.value));
  return select;
}

export function smallButton(text: string, onclick: () => void, title?: string): HTMLButtonElement {
  return el("button", { type: "button", text, onclick, title });
}

/** The rates offered besides "setting"; a board's own other rate is added. */
export function rateOptions(first: string, own: number | undefined): [string, string][] {
  const rates = [24, 25, 29.97, 30, 50, 59.94, 60];
  if (own && !rates.includes(own)) rates.push(own);
  return [["", first], ...rates.map((r): [string, string] => [String(r), `${r} fps`])];
}

export const fileOptions: [string, string][] = [
  ["mp4", "MP4 (H.264)"], ["mov", "MOV (H.264)"], ["hap", "HAP .mov"], ["prores", "ProRes .mov"], ["both", "MP4 + HAP"],
];

/** Returns the rounded number, at least min; fallback when the text is not a number. */
export function atLeast(text: string, min: number, fallback = min): number {
  const n = Math.round(Number(text));
  return text === "" || !Number.isFinite(n) ? fallback : Math.max(min, n);
}
