// The "Output" card: the canvas and its ribbons, the screen output, and sending over the network.

import { el } from "../dom";
import { layoutPart } from "./layout";
import { screenPart } from "./screenout";
import { sendPart } from "./sendbox";

export function outputCard(): HTMLElement {
  return el("section", { class: "card po-card", id: "poOutputCard" },
    el("h2", { text: "Output" }),
    ...layoutPart(),
    el("h3", { text: "Screen" }),
    ...screenPart(),
    el("h3", { text: "Network" }),
    ...sendPart());
}
