// The card of a section that is not built yet.

import { el } from "../dom";

export function notBuiltCard(title: string): HTMLElement {
  return el("section", { class: "card" },
    el("h2", { text: title }),
    el("p", { class: "not-built", text: "Not built yet." }));
}
