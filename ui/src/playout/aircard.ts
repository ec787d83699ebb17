// The on-air card "Playout": what is on air with its progress, a button per cue, and back to
// the loop, next and blackout.

import { el, replace } from "../dom";
import { mode } from "../current";
import { cueColour } from "./clips";
import { desk, go, onShow, onView } from "./desk";
import { canAir, nowBox } from "./status";
import { cueLine, progress } from "./texts";

const label = el("div", { class: "po-now-label", id: "poNowLabel" });
const name = el("div", { class: "po-now-name", id: "poNowName" });
const bar = el("div", { class: "po-bar-fill" });
const barText = el("div", { class: "po-bar-text hint", id: "poProgress" });
const barBox = el("div", { class: "po-bar", hidden: true }, bar);
const cueButtons = el("div", { class: "po-cue-buttons", id: "poCueButtons" });
const black = el("button", { type: "button", id: "poBlack", text: "■ Blackout", onclick: () => void go({ kind: "black" }) });

let cueShape = "";
let cueRows: { button: HTMLButtonElement; line: HTMLElement }[] = [];

/** Builds the cue buttons when the cues change, and sets their lines and states from the state. */
function drawCues(): void {
  const show = desk.show;
  const v = desk.view;
  if (!show) return;
  const shape = JSON.stringify(show.cues.map((c, i) => [c.id, c.name, cueColour(c, i)]));
  if (shape !== cueShape) {
    cueShape = shape;
    cueRows = show.cues.map((cue, i) => {
      const line = el("span", { class: "po-cue-line" });
      const button = el("button", { type: "button", class: "po-cue", onclick: () => void go({ kind: "cue", id: cue.id }) },
        i < 9 ? el("span", { class: "po-key", text: String(i + 1) }) : null,
        el("span", { class: "po-cue-name", text: cue.name || "Cue" }), line);
      button.style.setProperty("--cue", cueColour(cue, i));
      return { button, line };
    });
    replace(cueButtons, ...cueRows.map((r) => r.button));
  }
  const airing = v !== null && canAir(v) && v.now.kind !== "black";
  show.cues.forEach((cue, i) => {
    const p = v?.prep[cue.id];
    cueRows[i].line.textContent = cueLine(cue, p);
    cueRows[i].button.disabled = p?.status !== "ready";
    cueRows[i].button.classList.toggle("po-on-air", airing && v!.now.id === cue.id);
  });
}

function drawNow(): void {
  const v = desk.view;
  if (!v) return;
  const box = nowBox(v);
  label.textContent = box.label;
  name.textContent = box.name;
  black.classList.toggle("po-on-air", canAir(v) && v.now.kind === "black");
  drawProgress();
}

/** Draws the progress bar of what is on air (every 200 ms while the section is shown). */
export function drawProgress(): void {
  const v = desk.view;
  if (mode !== "playout" || !v) return;
  const p = canAir(v) ? progress(v.now, v.show.cues, Date.now()) : null;
  barBox.hidden = p === null;
  barText.textContent = p?.text ?? "";
  bar.style.width = `${((p?.fraction ?? 0) * 100).toFixed(2)}%`;
}

export function airCard(): HTMLElement {
  onShow(drawCues);
  onView(() => {
    drawCues();
    drawNow();
  });
  return el("section", { class: "card po-card", id: "poAir" },
    el("h2", { text: "Playout" }),
    el("div", { class: "po-now" }, label, name, barBox, barText),
    cueButtons,
    el("div", { class: "po-row" },
      el("button", { type: "button", id: "poLoopGo", text: "▶ Back to the loop", onclick: () => void go({ kind: "loop" }) }),
      el("button", { type: "button", id: "poNext", text: "⏭ Next in the loop", onclick: () => void go({ kind: "next" }) }),
      black));
}
