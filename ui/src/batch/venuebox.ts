// The venue choice and the venue specs: one row per board, with the ticked files that cover it.

import { el, replace } from "../dom";
import { boardName, coverage, specLine } from "./files";
import { batch, boards, onDraw, pickVenue } from "./state";

export function venueBox(): HTMLElement {
  const select = el("select", { class: "batch-venue", "aria-label": "Venue" });
  select.addEventListener("change", () => pickVenue(select.value));
  const specs = el("div", { class: "batch-specs" });

  onDraw(() => {
    replace(select, ...batch.venues.map((v) => el("option", { value: v.key, text: v.label })));
    select.value = batch.key;
    const list = boards();
    const covers = coverage(batch.files, list);
    replace(specs, ...list.map((s, i) => el("div", { class: "batch-spec" },
      el("span", { class: "batch-spec-name", text: boardName(s) }),
      el("span", { class: "hint", text: specLine(s) }),
      covers[i].length
        ? el("span", { class: "batch-ok", text: "✓ " + covers[i].join(", ") })
        : el("span", { class: "hint", text: "No file for this screen" }))));
  });
  return el("div", { class: "batch-venuebox" }, select, specs);
}
