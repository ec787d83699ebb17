// Small form controls the picker's editors share.

import { el } from "../dom";

/** Returns a number field that calls onchange with its value ("" when empty). */
export function numberField(value: number | undefined, attrs: Record<string, string | number>, onchange: (v: string) => void): HTMLInputElement {
  const input = el("input", { type: "number", ...attrs });
  input.value = value === undefined || value === 0 && attrs.placeholder !== undefined ? "" : String(value);
  input.addEventListener("change", () => onchange(input.value.trim()));
  return input;
}

/** Returns a text field that calls onchange with its value. */
export function textField(value: string | undefined, attrs: Record<string, string>, onchange: (v: string) => void): HTMLInputElement {
  const input = el("input", { type: "text", ...attrs });
  input.value = value ?? "";
  input.addEventListener("change", () => onchange(input.value));
  return input;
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
