// The send part of the "Output" card: NDI with its source name, Syphon with its flip, and the
// sender's status lines. The ticks follow the sender.

import { el, replace } from "../dom";
import { desk, onView, send } from "./desk";
import { canvasRate, sendLines } from "./status";

const ndiTick = el("input", { type: "checkbox", id: "poNdi" });
const ndiName = el("input", { type: "text", id: "poNdiName", maxlength: 60, placeholder: "Lumastrider", "aria-label": "NDI source name" });
const syphonTick = el("input", { type: "checkbox", id: "poSyphon" });
const flipTick = el("input", { type: "checkbox", id: "poFlip" });
const flipLabel = el("label", { hidden: true }, flipTick, " Flip it");
const syphonRow = el("div", { class: "po-row", hidden: true }, el("label", {}, syphonTick, " Send to Syphon"), flipLabel);
const lines = el("div", { class: "po-lines", id: "poSend" });

ndiTick.addEventListener("change", () => void send({ ndi: ndiTick.checked, ndiName: ndiName.value }));
ndiName.addEventListener("change", () => void send({ ndiName: ndiName.value }));
syphonTick.addEventListener("change", () => void send({ syphon: syphonTick.checked }));
flipTick.addEventListener("change", () => void send({ syphonFlip: flipTick.checked }));

/** Fills the name field from the working show. */
export function fillSendForm(): void {
  ndiName.value = desk.show?.output.ndiName ?? "";
}

function draw(): void {
  const v = desk.view;
  if (!v || !desk.show) return;
  const s = v.send;
  ndiTick.checked = s.ndi.on;
  syphonTick.checked = s.syphon.on;
  syphonRow.hidden = !s.syphonOK;
  flipLabel.hidden = !s.syphon.on;
  flipTick.checked = !!desk.show.output.syphonFlip;
  replace(lines, ...sendLines(s, canvasRate(desk.show)).map((line) => el("p", {}, ...line.map((part) => {
    if (typeof part === "string") return part;
    if ("bold" in part) return el("b", { text: part.bold });
    return el("a", { href: part.href, target: "_blank", rel: "noopener", text: part.link });
  }))));
}

/** Returns the send part of the Output card. */
export function sendPart(): HTMLElement[] {
  onView(draw);
  return [el("div", { class: "po-row" }, el("label", {}, ndiTick, " Send over the network (NDI®) as "), ndiName), syphonRow, lines];
}
