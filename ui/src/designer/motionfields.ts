// The fields of one animation or effect: its timing, what it follows, its options and Remove.
// Each field shows only when the type has that option.

import { el } from "../dom";
import { bands, beatKinds, currentAnalysis, tcRate } from "./beats";
import { commit, editor } from "./editor";
import { playNear } from "./preview";
import { markTimeText } from "./timecode";
import { clamp } from "./values";

/** What the fields need of an item's type. */
export interface MotionType {
  defaults: Record<string, number | string>;
  unit?: string;
  /** "(0 = to the end)" after "for". */
  toTheEnd: boolean;
  /** Follows the music: the tempo note shows without music and without a set tempo. */
  music: boolean;
  /** The direction's label and its choices. */
  dirLabel: string;
  dirs: [string, string][];
}

type Item = Record<string, unknown> & { type: string };
type Defaults = Record<string, unknown>;

export const sideDirs: [string, string][] = [["left", "Left"], ["right", "Right"], ["up", "Top"], ["down", "Bottom"]];
export const movingDirs: [string, string][] = [["left", "Right to left"], ["right", "Left to right"]];

// Numbers apply on change: nth at least 1, shift stored one less, the amount bounded (an
// amount of millions would stall the drawing); the rest as typed when finite.
function numberRow(item: Item, d: Defaults, key: string, label: string, lo: number, hi: number, step: number, unit: string,
  shown = (v: number) => v, stored = (v: number) => v): HTMLElement {
  const value = item[key] ?? d[key];
  const input = el("input", { type: "number", min: lo, max: hi, step, "data-key": key });
  input.value = typeof value === "number" ? String(shown(value)) : "";
  input.addEventListener("change", () => {
    const v = Number(input.value);
    if (input.value.trim() === "" || !Number.isFinite(v)) return;
    item[key] = stored(v);
    commit(false);
  });
  return el("label", { class: "d-field" }, label, input, unit && el("span", { class: "hint", text: unit }));
}

function choiceRow(item: Item, d: Defaults, key: string, label: string, options: [string, string][]): HTMLElement {
  const select = el("select", { "data-key": key }, ...options.map(([value, text]) => el("option", { value, text })));
  select.value = String(item[key] ?? d[key]);
  select.addEventListener("change", () => {
    item[key] = select.value;
    commit(false);
  });
  return el("label", { class: "d-field" }, label, select);
}

function markerRow(item: Item): HTMLElement | null {
  const { doc } = editor;
  if (!doc.marks.length) return null;
  const rate = tcRate(currentAnalysis());
  const select = el("select", { "data-key": "marker" }, el("option", { value: "", text: "at a marker…" }),
    ...doc.marks.map((m, i) => el("option", { value: i, text: `${m.name} (${markTimeText(m.t, doc.tc, rate)})` })));
  select.addEventListener("change", () => {
    const m = doc.marks[Number(select.value)];
    if (!m) return;
    item.start = Math.round(m.t * 1000) / 1000;
    commit(true);
    playNear(item.start as number);
  });
  return select;
}

/** The rows of one item, with its defaults filled in so every field shows a value. */
export function motionRows(item: Item, type: MotionType, remove: () => void): HTMLElement[] {
  const d: Defaults = { shift: 0, start: 0, dur: 0, ...type.defaults };
  const has = (k: string) => k in type.defaults;
  const { doc } = editor;
  const rows: (HTMLElement | null)[] = [
    numberRow(item, d, "start", "Starts at", 0, 3600, 0.1, "s"),
    numberRow(item, d, "dur", "for", 0, 3600, 0.1, type.toTheEnd ? "s (0 = to the end)" : "s"),
    markerRow(item),
  ];
  if (has("on")) {
    rows.push(choiceRow(item, d, "on", "on", beatKinds),
      numberRow(item, d, "nth", "only every", 1, 64, 1, "", (v) => v, (v) => Math.max(1, Math.round(v))),
      numberRow(item, d, "shift", "starting with no.", 1, 64, 1, "", (v) => v + 1, (v) => Math.max(0, Math.round(v) - 1)));
  }
  if (has("decay")) rows.push(numberRow(item, d, "decay", "lasting", 0.02, 10, 0.01, "s"));
  if (has("band") && type.defaults.band !== "spec") rows.push(choiceRow(item, d, "band", "follows", bands));
  if (type.music && !doc.music && !doc.tempo.on) {
    rows.push(el("div", { class: "hint", text: `(${doc.tempo.bpm} BPM: add music under Music and timecode to follow a track)` }));
  }
  if (has("every")) rows.push(numberRow(item, d, "every", "every", 0.1, 600, 0.1, "s"));
  if (has("rate")) rows.push(numberRow(item, d, "rate", "flashes", 0.5, 25, 0.5, "a second"));
  if (has("amount")) {
    rows.push(numberRow(item, d, "amount", "by", 0, 1000, 1, type.unit ?? "", (v) => v, (v) => clamp(v, 0, 1000)));
  }
  if (has("dist")) rows.push(numberRow(item, d, "dist", "from", 0, 100000, 1, "px away (0 = just off)"));
  if (has("dx")) rows.push(numberRow(item, d, "dx", "across", -100000, 100000, 1, "px"));
  if (has("dy")) rows.push(numberRow(item, d, "dy", "down", -2000, 2000, 1, "px"));
  if (has("dir")) rows.push(choiceRow(item, d, "dir", type.dirLabel, type.dirs));
  if (has("axis")) rows.push(choiceRow(item, d, "axis", "round the", [["y", "y axis (turns sideways)"], ["x", "x axis (tips over)"]]));
  if (has("color")) {
    const input = el("input", { type: "color", "data-key": "color" });
    input.value = String(item.color ?? type.defaults.color);
    input.addEventListener("input", () => {
      item.color = input.value;
      commit(false);
    });
    rows.push(el("label", { class: "d-field" }, "colour", input));
  }
  rows.push(el("button", { type: "button", class: "d-remove", text: "Remove", onclick: remove }));
  return rows.filter((r): r is HTMLElement => r !== null);
}

/** A choice of types to add, grouped, with "+ Add …" as its first line. */
export function addChoice(id: string, first: string, groups: [string, [string, string][]][], add: (type: string) => void): HTMLSelectElement {
  const select = el("select", { id, "data-key": id }, el("option", { value: "", text: first }),
    ...groups.map(([label, types]) => {
      const g = el("optgroup", { label });
      for (const [value, text] of types) g.append(el("option", { value, text }));
      return g;
    }));
  select.addEventListener("change", () => {
    const type = select.value;
    select.value = "";
    if (type) add(type);
  });
  return select;
}
