// The "Cue buttons" card: the cues and "Add a cue button".

import { el, scrollIntoViewClear } from "../dom";
import { newCue } from "./clips";
import { desk, edited } from "./desk";
import { itemList } from "./items";

export function cueCard(): HTMLElement {
  const list = itemList("cue");
  const add = el("button", { type: "button", id: "poAddCue", text: "Add a cue button", onclick: () => {
    if (!desk.show) return;
    desk.show.cues.push(newCue(desk.show.cues));
    edited(true);
    scrollIntoViewClear(list.lastElementChild as HTMLElement);
  } });
  return el("section", { class: "card po-card", id: "poCues" },
    el("div", { class: "card-head" }, el("h2", { text: "Cue buttons" }), el("div", { class: "buttons" }, add)),
    list);
}
