// The "Loop" card: the loop's items, "Add videos…", and (below) the sponsor playlist's row.

import { busyButton } from "../banner";
import { el, scrollIntoViewClear } from "../dom";
import { loopItems } from "./clips";
import { desk, edited } from "./desk";
import { itemList, pickClips } from "./items";

export function loopCard(...extra: HTMLElement[]): HTMLElement {
  const list = itemList("loop");
  const add = el("button", { type: "button", id: "poAddVideos", text: "Add videos…" });
  add.addEventListener("click", () => void busyButton(add, "Choosing…", async () => {
    const picked = await pickClips();
    if (!picked || picked.length === 0 || !desk.show) return;
    desk.show.loop.push(...loopItems(picked));
    edited(true);
    scrollIntoViewClear(list.lastElementChild as HTMLElement);
  }));
  return el("section", { class: "card po-card", id: "poLoop" },
    el("div", { class: "card-head" }, el("h2", { text: "Loop" }), el("div", { class: "buttons" }, add)),
    list, ...extra);
}
