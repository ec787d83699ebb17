// The full-length box: shown when the venue has full-length files, with the sets the ticked
// files make up. Each redraw asks the program again when the venue or the ticked files changed.

import { apiCall } from "../api";
import { el, replace } from "../dom";
import { getSetting, setSetting } from "../settings";
import { fullIntro, fullRequest, NewestFull, setLines } from "./fulllength";
import { batch, boards, draw, onDraw } from "./state";

const asker = new NewestFull((body) => apiCall("batch/fulllength", body), (answer) => {
  batch.full = answer;
  draw();
});

export function fullBox(): HTMLElement {
  const box = el("input", { type: "checkbox" });
  box.addEventListener("change", () => {
    setSetting("batchFull", box.checked);
    draw();
  });
  const intro = el("p", { class: "hint" });
  const sets = el("div", { class: "batch-sets" });
  const host = el("div", { class: "batch-full" },
    el("label", {}, box, " ", el("b", { text: "Also make the full-length files" })), intro, sets);

  onDraw(() => {
    const venue = boards()[0]?.venue ?? "";
    void asker.ask(fullRequest(venue, batch.files, boards()));
    host.hidden = batch.full.defs.length === 0;
    const on = getSetting("batchFull", true);
    box.checked = on;
    intro.textContent = fullIntro(venue, batch.full.defs);
    replace(sets, ...setLines(batch.full, batch.files, on).map((line) => el("div", { text: line })));
  });
  return host;
}
