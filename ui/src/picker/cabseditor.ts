// The cabinets editor of one board. Typing refreshes the summary in place at every key, so the fields keep the
// focus and the buttons stay under the mouse; adding or removing a run or a band redraws the rows.

import { el, replace } from "../dom";
import { cabSummary, newBand, newRun } from "./cabs";
import { atLeast, label, numberField, smallButton } from "./fields";
import type { CabRun, Screen } from "./screen";
import { keepFocusIn, type Editor } from "./zoneseditor";

// Sets a size member to the rounded value, removing it when zero; returns the value taken.
function setSize(run: CabRun, key: "h" | "mw" | "mh", v: string): number {
  const n = atLeast(v, 0, 0);
  if (n) run[key] = n;
  else delete run[key];
  return n;
}

/** Returns the editor of s.cabs and s.cabRows; onChange runs after every change. */
export function cabsEditor(s: Screen, onChange: () => void): Editor {
  const rows = el("div", {});
  const heights: HTMLInputElement[] = [];
  const summary = el("div", {});
  const refresh = () => {
    // The run heights default to the board's height while no rows set them.
    if (!s.cabRows?.length) for (const h of heights) h.placeholder = String(s.h);
    const text = cabSummary(s);
    summary.textContent = text;
    summary.className = text.startsWith("⚠") ? "picker-warn" : "hint";
    summary.hidden = text === "";
  };
  const edited = () => {
    refresh();
    onChange();
  };
  const restructured = () => {
    draw();
    onChange();
  };
  const addRun = smallButton("", () => {
    (s.cabs ??= []).push(newRun(s));
    restructured();
  }, "The real cabinets on this screen, left to right, so test patterns number them as they are on the wall");
  const addBand = smallButton("", () => {
    (s.cabRows ??= []).push(newBand(s));
    restructured();
  }, "For a big screen whose cabinet rows aren’t all one height, like a row of half-height cabinets along the bottom: the rows top to bottom");
  const draw = () => {
    const hadFocus = box.contains(document.activeElement);
    const runs = s.cabs ?? [];
    const bands = s.cabRows ?? [];
    const rowsSet = bands.length > 0;
    heights.length = 0;
    const runRows = runs.map((r, i) => {
      const height = numberField(r.h, { min: 0, step: 1, placeholder: rowsSet ? "rows" : String(s.h) }, (v) => {
        const took = setSize(r, "h", v);
        edited();
        return took;
      }, "input");
      if (rowsSet) {
        height.disabled = true;
        height.title = "The rows below set the heights";
        height.value = "";
      }
      heights.push(height);
      return el("div", { class: "picker-editrow" },
        label(`Cabinets ${i + 1}`),
        numberField(r.n, { min: 1, step: 1 }, (v) => { r.n = atLeast(v, 1); edited(); return r.n; }, "input"), label("across,"),
        label("each"), numberField(r.w, { min: 1, step: 1 }, (v) => { r.w = atLeast(v, 1); edited(); return r.w; }, "input"),
        label("×"), height, label("px"),
        label("modules"), numberField(r.mw, { min: 0, step: 1, placeholder: "–" }, (v) => { const n = setSize(r, "mw", v); edited(); return n; }, "input"),
        label("×"), numberField(r.mh, { min: 0, step: 1, placeholder: "–" }, (v) => { const n = setSize(r, "mh", v); edited(); return n; }, "input"),
        label("px"),
        smallButton("Remove", () => {
          runs.splice(i, 1);
          if (runs.length === 0) {
            delete s.cabs;
            delete s.cabRows;
          }
          restructured();
        }));
    });
    const bandRows = bands.map((b, i) => el("div", { class: "picker-editrow" },
      label(`Rows ${i + 1}`),
      numberField(b.n, { min: 1, step: 1 }, (v) => { b.n = atLeast(v, 1); edited(); return b.n; }, "input"), label("down,"),
      label("each"), numberField(b.h, { min: 1, step: 1 }, (v) => { b.h = atLeast(v, 1); edited(); return b.h; }, "input"),
      label("px high"),
      smallButton("Remove", () => {
        bands.splice(i, 1);
        if (bands.length === 0) delete s.cabRows;
        restructured();
      })));
    replace(rows, ...runRows, ...bandRows);
    addRun.textContent = runs.length ? "+ Add more cabinets" : "+ Add cabinet layout";
    addBand.textContent = rowsSet ? "+ Add more rows" : "+ Rows of different heights";
    addBand.hidden = runs.length === 0;
    refresh();
    keepFocusIn(box, hadFocus, addRun);
  };
  const box: Editor = Object.assign(el("div", { class: "picker-cabs" }, rows, addRun, addBand, summary), { redraw: refresh });
  draw();
  return box;
}
