// The cabinets editor of one board; it redraws itself and calls back after each change.

import { el, replace } from "../dom";
import { cabSummary, newBand, newRun } from "./cabs";
import { atLeast, numberField, smallButton } from "./fields";
import type { CabRun, Screen } from "./screen";
import type { Editor } from "./zoneseditor";

// Sets a size member to the rounded value, removing it when zero.
function setSize(run: CabRun, key: "h" | "mw" | "mh", v: string): void {
  const n = atLeast(v, 0, 0);
  if (n) run[key] = n;
  else delete run[key];
}

/** Returns the editor of s.cabs and s.cabRows; onChange runs after every change. */
export function cabsEditor(s: Screen, onChange: () => void): Editor {
  const box: Editor = Object.assign(el("div", { class: "picker-cabs" }), { redraw() {} });
  // Kept across redraws, so a click that follows a change elsewhere still lands.
  const addRun = smallButton("", () => {
    (s.cabs ??= []).push(newRun(s));
    changed();
  }, "The real cabinets on this screen, left to right, so test patterns number them as they are on the wall");
  const addBand = smallButton("", () => {
    (s.cabRows ??= []).push(newBand(s));
    changed();
  }, "For a big screen whose cabinet rows aren’t all one height, like a row of half-height cabinets along the bottom: the rows top to bottom");
  const changed = () => {
    draw();
    onChange();
  };
  const draw = () => {
    const runs = s.cabs ?? [];
    const bands = s.cabRows ?? [];
    const rowsSet = bands.length > 0;
    const runRows = runs.map((r, i) => {
      const height = numberField(r.h, { min: 0, step: 1, placeholder: rowsSet ? "rows" : String(s.h) }, (v) => {
        if (!rowsSet) setSize(r, "h", v);
        changed();
      });
      if (rowsSet) {
        height.disabled = true;
        height.title = "The rows below set the heights";
        height.value = "";
      }
      return el("div", { class: "picker-editrow" },
        el("span", { text: `Cabinets ${i + 1}` }),
        numberField(r.n, { min: 1, step: 1 }, (v) => { r.n = atLeast(v, 1); changed(); }), "across,",
        "each", numberField(r.w, { min: 1, step: 1 }, (v) => { r.w = atLeast(v, 1); changed(); }), "×", height, "px",
        "modules", numberField(r.mw, { min: 0, step: 1, placeholder: "–" }, (v) => { setSize(r, "mw", v); changed(); }),
        "×", numberField(r.mh, { min: 0, step: 1, placeholder: "–" }, (v) => { setSize(r, "mh", v); changed(); }), "px",
        smallButton("Remove", () => {
          runs.splice(i, 1);
          if (runs.length === 0) {
            delete s.cabs;
            delete s.cabRows;
          }
          changed();
        }));
    });
    const bandRows = bands.map((b, i) => el("div", { class: "picker-editrow" },
      el("span", { text: `Rows ${i + 1}` }),
      numberField(b.n, { min: 1, step: 1 }, (v) => { b.n = atLeast(v, 1); changed(); }), "down,",
      "each", numberField(b.h, { min: 1, step: 1 }, (v) => { b.h = atLeast(v, 1); changed(); }), "px high",
      smallButton("Remove", () => {
        bands.splice(i, 1);
        if (bands.length === 0) delete s.cabRows;
        changed();
      })));
    addRun.textContent = runs.length ? "+ Add more cabinets" : "+ Add cabinet layout";
    addBand.textContent = rowsSet ? "+ Add more rows" : "+ Rows of different heights";
    const summary = cabSummary(s);
    replace(box, ...runRows, ...bandRows,
      addRun, runs.length > 0 && addBand,
      summary && el("div", { class: summary.startsWith("⚠") ? "picker-warn" : "hint", text: summary }));
  };
  box.redraw = draw;
  draw();
  return box;
}
