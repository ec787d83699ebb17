// The fill editor: one colour, a gradient or one from the middle (or no fill), with its stops.

import { el } from "../dom";
import { commit } from "./editor";
import { sortedStops } from "./fill";
import { addStop, mirrorStops, setFillType } from "./fillops";
import { button, colourField, numberField } from "./fields";
import type { FillSpec, FillType } from "./types";

/** The editor of fill; changed runs after each edit, before the commit. */
export function fillEditor(key: string, label: string, fill: FillSpec, withNone: boolean, changed: (f: FillSpec) => void): HTMLElement {
  const kinds: [FillType, string][] = [["solid", "One colour"], ["linear", "Gradient"], ["radial", "Gradient from the middle"]];
  if (withNone) kinds.push(["none", "No fill"]);
  const kind = el("select", { "data-key": key + ".type" }, ...kinds.map(([v, text]) => el("option", { value: v, text })));
  kind.value = fill.type;
  kind.addEventListener("change", () => {
    setFillType(fill, kind.value as FillType);
    changed(fill);
    commit(true);
  });
  const box = el("div", { class: "d-fill" }, el("label", { class: "d-field" }, label, kind));
  if (fill.type === "solid") {
    box.append(colourField(key + ".color", "", fill.color, (c) => {
      fill.color = c;
      changed(fill);
    }));
  } else if (fill.type !== "none") {
    const bar = el("div", { class: "d-fillbar" });
    bar.style.background = `linear-gradient(90deg, ${sortedStops(fill).map((s) => `${s.c} ${s.p * 100}%`).join(", ")})`;
    box.append(bar);
    fill.stops.forEach((s, i) => box.append(el("div", { class: "row" },
      colourField(`${key}.c${i}`, "", s.c, (c) => {
        s.c = c;
        changed(fill);
      }),
      numberField(`${key}.p${i}`, "", s.p * 100, 0, 100, (v) => {
        s.p = v / 100;
        changed(fill);
      }), "%",
      fill.stops.length > 2 && button(`${key}.x${i}`, "✕", "Remove this colour", () => {
        fill.stops.splice(i, 1);
        changed(fill);
        commit(true);
      }))));
    box.append(el("div", { class: "row" },
      button(key + ".add", "+ Colour", "", () => {
        addStop(fill);
        changed(fill);
        commit(true);
      }),
      fill.type === "linear" && numberField(key + ".angle", "Angle", fill.angle, -360, 360, (v) => {
        fill.angle = v;
        changed(fill);
      }),
      button(key + ".mirror", "⇄", "Mirror", () => {
        mirrorStops(fill);
        changed(fill);
        commit(true);
      })));
  }
  return box;
}
