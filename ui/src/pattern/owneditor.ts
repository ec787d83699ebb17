// The editor of the user's own screens ("pOwn"): name, size preset, size, rate, length, the
// cabinet layout, and the warnings for very big and clamped sizes. Fields update the record as they are
// typed in and show the stored value once left.

import { el, replace } from "../dom";
import { cabsEditor } from "../picker/cabseditor";
import { label, numberField, selectField, smallButton, textField } from "../picker/fields";
import type { Screen } from "../picker/screen";
import {
  bigScreenWarning, clampNote, newOwnScreen, ownHeight, ownLength, ownMaxH, ownMaxW, ownPresets, ownRates, ownWidth,
} from "./own";

const presetValue = (w: number, h: number) => `${w}x${h}`;
const presetOptions: [string, string][] = [
  ["", "Own size"], ...ownPresets.map(([w, h, name]): [string, string] => [presetValue(w, h), `${w} × ${h} ${name}`]),
];

/**
 * Returns the editor of own; edited runs after a field changes, restructured after a screen is
 * added or removed.
 */
export function ownEditor(own: Screen[], edited: () => void, restructured: () => void): HTMLElement {
  const box = el("div", { id: "pOwn", class: "p-own" });
  const draw = () => {
    replace(box, ...own.map((s, i) => ownRow(s, edited, () => {
      own.splice(i, 1);
      draw();
      restructured();
    })), smallButton("+ Add a screen", () => {
      own.push(newOwnScreen(`Screen ${own.length + 1}`));
      draw();
      restructured();
    }));
  };
  draw();
  return box;
}

function ownRow(s: Screen, edited: () => void, remove: () => void): HTMLElement {
  const warning = el("div", { class: "picker-warn" });
  // A typed side outside its range is stored clamped; the note says so until that side is typed again.
  const clamped = el("div", { class: "picker-warn", hidden: true });
  const notes = { width: "", height: "" };
  const clamp = (side: "width" | "height", text: string) => {
    notes[side] = text;
    clamped.textContent = [notes.width, notes.height].filter((n) => n).join(" ");
    clamped.hidden = clamped.textContent === "";
  };
  const cabs = cabsEditor(s, edited);
  let preset: HTMLSelectElement;
  let width: HTMLInputElement;
  let height: HTMLInputElement;
  const sized = () => {
    preset.value = ownPresets.some(([w, h]) => w === s.w && h === s.h) ? presetValue(s.w, s.h) : "";
    warning.textContent = bigScreenWarning(s.w, s.h);
    warning.hidden = warning.textContent === "";
    cabs.redraw();
    edited();
  };
  preset = selectField("", presetOptions, (v) => {
    if (!v) return;
    [s.w, s.h] = v.split("x").map(Number);
    width.value = String(s.w);
    height.value = String(s.h);
    clamp("width", "");
    clamp("height", "");
    sized();
  });
  const side = (key: "w" | "h", name: "width" | "height", max: number, take: (v: string) => number) =>
    numberField(s[key], { min: 16, max, step: 2 }, (v) => {
      s[key] = take(v);
      clamp(name, clampNote(name, v, s[key], max));
      sized();
      return s[key];
    }, "input");
  width = side("w", "width", ownMaxW, ownWidth);
  height = side("h", "height", ownMaxH, ownHeight);
  const rates: [string, string][] = ownRates.map((r) => [String(r), `${r} fps`]);
  const row = el("div", { class: "p-own-screen" },
    el("div", { class: "picker-editrow" },
      textField(s.screen, { placeholder: "Screen name" }, (v) => { s.screen = v.trim(); edited(); }, "input"),
      preset, width, label("×"), height, label("px"), el("span", { class: "hint", text: `16–${ownMaxW} × 16–${ownMaxH}` }),
      selectField(String(s.fps ?? 50), rates, (v) => { s.fps = Number(v); edited(); }),
      numberField(s.len, { min: 1, max: 600, step: "any", placeholder: "30" }, (v) => { s.len = ownLength(v); edited(); return s.len; }, "input"),
      label("s"),
      smallButton("Remove", remove)),
    clamped, warning, cabs);
  preset.value = ownPresets.some(([w, h]) => w === s.w && h === s.h) ? presetValue(s.w, s.h) : "";
  warning.textContent = bigScreenWarning(s.w, s.h);
  warning.hidden = warning.textContent === "";
  return row;
}
