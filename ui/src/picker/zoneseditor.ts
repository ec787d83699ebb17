// The blackout-zones editor of one board; it redraws itself and calls back after each change.

import { el, replace } from "../dom";
import { atLeast, numberField, selectField, smallButton } from "./fields";
import type { Screen } from "./screen";
import { newZone, zoneWarning, zoneWidth } from "./zones";

// The maker's guide page on zones.
const zonesGuideUrl = LS_GUIDE_URL + "/zones";

/** Returns the editor of s.gaps; onChange runs after every change. */
export function zonesEditor(s: Screen, onChange: () => void): HTMLElement {
  const box = el("div", { class: "picker-zones" });
  const changed = () => {
    draw();
    onChange();
  };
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
    replace(box, ...rows,
      smallButton("+ Add blackout zone", () => {
        (s.gaps ??= []).push(newZone(s.w));
        draw(true);
        onChange();
      }, "Black out part of this screen where there’s no LED, like a bench between two boards"),
      warning && el("div", { class: "picker-warn", text: warning }),
      s.gaps?.length && el("div", { class: "hint" },
        "Pixels count from 0 at that edge; the zone runs from Start up to End. ",
        el("a", { href: zonesGuideUrl, target: "_blank", text: "More about zones" })));
    if (focusLast) box.querySelectorAll<HTMLInputElement>(".picker-editrow")[s.gaps!.length - 1]?.querySelector("input")?.focus();
  };
  draw();
  return box;
}
