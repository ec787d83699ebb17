// The blackout-zones editor of one board; it redraws itself and calls back after each change.

import { el, replace } from "../dom";
import { atLeast, numberField, selectField, smallButton } from "./fields";
import type { Screen } from "./screen";
import { newZone, zoneWarning, zoneWidth } from "./zones";

// The maker's guide page on zones.
const zonesGuideUrl = LS_GUIDE_URL + "/zones";

/** An editor that can be redrawn from its record (after a width change). */
export type Editor = HTMLElement & { redraw(): void };

/** Returns the editor of s.gaps; onChange runs after every change. */
export function zonesEditor(s: Screen, onChange: () => void): Editor {
  const box: Editor = Object.assign(el("div", { class: "picker-zones" }), { redraw() {} });
  const changed = () => {
    draw();
    onChange();
  };
  // Kept across redraws, so a click that follows a change elsewhere still lands.
  const add = smallButton("+ Add blackout zone", () => {
    (s.gaps ??= []).push(newZone(s.w));
    draw(true);
    onChange();
  }, "Black out part of this screen where there’s no LED, like a bench between two boards");
  const draw = (focusLast = false) => {
    const rows = (s.gaps ?? []).map((g, i) => el("div", { class: "picker-editrow" },
      el("span", { text: `Blackout zone ${i + 1}` }),
      "Start", numberField(g.from, { min: 0, step: 1 }, (v) => { g.from = atLeast(v, 0); changed(); }),
      "End", numberField(g.to, { min: 0, step: 1 }, (v) => { g.to = atLeast(v, 0); changed(); }),
      "px from the",
      selectField(g.side === "right" ? "right" : "left", [["left", "left edge"], ["right", "right edge"]], (v) => {
        if (v === "right") g.side = "right";
        else delete g.side;
        changed();
      }),
      el("span", { class: "hint", text: zoneWidth(g, s.w) }),
      smallButton("Remove", () => {
        s.gaps!.splice(i, 1);
        if (s.gaps!.length === 0) delete s.gaps;
        changed();
      })));
    const warning = zoneWarning(s.w, s.gaps);
    replace(box, ...rows, add,
      warning && el("div", { class: "picker-warn", text: warning }),
      s.gaps?.length && el("div", { class: "hint" },
        "Pixels count from 0 at that edge; the zone runs from Start up to End. ",
        el("a", { href: zonesGuideUrl, target: "_blank", text: "More about zones" })));
    if (focusLast) box.querySelectorAll<HTMLInputElement>(".picker-editrow")[s.gaps!.length - 1]?.querySelector("input")?.focus();
  };
  box.redraw = draw;
  draw();
  return box;
}
