// The blackout-zones editor of one board. Typing in a zone refreshes its texts in place at every key, so the
// fields keep the focus and the buttons stay under the mouse; adding or removing a zone redraws the rows.

import { el, replace } from "../dom";
import { atLeast, label, numberField, selectField, smallButton } from "./fields";
import type { Screen } from "./screen";
import { newZone, zoneWarning, zoneWidth } from "./zones";

// The maker's guide page on zones.
const zonesGuideUrl = LS_GUIDE_URL + "/zones";

/** An editor whose texts can be refreshed from its record (after a change of the board's size). */
export type Editor = HTMLElement & { redraw(): void };

/** After rows were redrawn under the focus, puts it on fallback so the keyboard user isn't sent to the page's start. */
export function keepFocusIn(box: HTMLElement, hadFocus: boolean, fallback: HTMLElement): void {
  if (hadFocus && !box.contains(document.activeElement)) fallback.focus();
}

/** Returns the editor of s.gaps; onChange runs after every change. */
export function zonesEditor(s: Screen, onChange: () => void): Editor {
  const rows = el("div", {});
  const widths: HTMLElement[] = [];
  const warning = el("div", { class: "picker-warn" });
  const hint = el("div", { class: "hint" },
    "Pixels count from 0 at that edge; the zone runs from Start up to End. ",
    el("a", { href: zonesGuideUrl, target: "_blank", text: "More about zones" }));
  const refresh = () => {
    (s.gaps ?? []).forEach((g, i) => { widths[i].textContent = zoneWidth(g, s.w); });
    warning.textContent = zoneWarning(s.w, s.gaps);
    warning.hidden = warning.textContent === "";
    hint.hidden = !s.gaps?.length;
  };
  const edited = () => {
    refresh();
    onChange();
  };
  const add = smallButton("+ Add blackout zone", () => {
    (s.gaps ??= []).push(newZone(s.w));
    draw();
    onChange();
    rows.lastElementChild?.querySelector("input")?.focus();
  }, "Black out part of this screen where there’s no LED, like a bench between two boards");
  const draw = () => {
    const hadFocus = box.contains(document.activeElement);
    widths.length = 0;
    replace(rows, ...(s.gaps ?? []).map((g, i) => {
      const width = el("span", { class: "hint" });
      widths.push(width);
      return el("div", { class: "picker-editrow" },
        label(`Blackout zone ${i + 1}`),
        label("Start"), numberField(g.from, { min: 0, step: 1 }, (v) => { g.from = atLeast(v, 0); edited(); return g.from; }, "input"),
        label("End"), numberField(g.to, { min: 0, step: 1 }, (v) => { g.to = atLeast(v, 0); edited(); return g.to; }, "input"),
        label("px from the"),
        selectField(g.side === "right" ? "right" : "left", [["left", "left edge"], ["right", "right edge"]], (v) => {
          if (v === "right") g.side = "right";
          else delete g.side;
          edited();
        }),
        width,
        smallButton("Remove", () => {
          s.gaps!.splice(i, 1);
          if (s.gaps!.length === 0) delete s.gaps;
          draw();
          onChange();
        }));
    }));
    refresh();
    keepFocusIn(box, hadFocus, add);
  };
  const box: Editor = Object.assign(el("div", { class: "picker-zones" }, rows, add, warning, hint), { redraw: refresh });
  draw();
  return box;
}
