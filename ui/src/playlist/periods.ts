// The periods: the preset choice, the table of periods with their fields and "Add a period".

import { el, replace } from "../dom";
import { edited, reshaped } from "./changes";
import { typingDelay } from "./plan";
import { presets } from "./presets";
import { addPeriod, applyPreset, minutesText, removePeriod, secondsOf } from "./rules";
import { newId, working, type PlPeriod } from "./state";

const preset = el("select", { id: "plPreset" },
  el("option", { value: "", text: "Set up the periods for…" }),
  ...presets.map((p) => el("option", { value: p.key, text: p.text })));
preset.addEventListener("change", () => {
  if (!preset.value) return;
  applyPreset(working(), preset.value);
  preset.value = "";
  reshaped();
});

const rows = el("tbody", {});

/** A "Remove" link. */
export function removeLink(what: string, onclick: () => void): HTMLAnchorElement {
  return el("a", { href: "#", class: "pl-remove", "aria-label": `Remove ${what}`, text: "Remove", onclick: (e: Event) => {
    e.preventDefault();
    onclick();
  } });
}

function row(p: PlPeriod): HTMLElement {
  const name = el("input", { type: "text", class: "pl-pname", value: p.name, "aria-label": "Period" });
  name.addEventListener("input", () => {
    p.name = name.value;
    edited(typingDelay);
    drawBookingLabels();
  });
  const start = el("input", { type: "number", class: "pl-pstart", step: 1, min: -600, max: 600, value: p.start, "aria-label": "Starts (min)" });
  start.addEventListener("input", () => {
    const n = Math.round(Number(start.value));
    p.start = Number.isFinite(n) ? n : 0;
    edited();
  });
  const length = el("input", { type: "number", class: "pl-plen", step: 0.5, min: 0, max: 600, value: minutesText(p.seconds), "aria-label": "Length (min)" });
  length.addEventListener("input", () => {
    p.seconds = secondsOf(length.value);
    edited();
  });
  length.addEventListener("change", () => {
    length.value = minutesText(p.seconds);
  });
  const fill = el("input", { type: "checkbox", class: "pl-pfill", "aria-label": "Fill" });
  fill.checked = p.fill;
  fill.addEventListener("change", () => {
    p.fill = fill.checked;
    edited();
  });
  return el("tr", {}, el("td", {}, name), el("td", {}, start), el("td", {}, length), el("td", {}, fill),
    el("td", {}, removeLink(p.name || "period", () => {
      removePeriod(working(), p.id);
      reshaped();
    })));
}

let drawBookingLabels: () => void = () => {};

/** Sets what relabels the sponsors' booking fields after a period's name is typed. */
export function onPeriodRename(fn: () => void): void {
  drawBookingLabels = fn;
}

/** Redraws the periods table. */
export function drawPeriods(): void {
  replace(rows, ...working().periods.map(row));
}

/** Returns the periods part of the section. */
export function periodsBox(): HTMLElement {
  const add = el("button", { type: "button", id: "plAddPeriod", text: "Add a period" });
  add.addEventListener("click", () => {
    addPeriod(working(), newId("p"));
    reshaped();
  });
  return el("div", { class: "pl-periods" },
    el("div", { class: "pl-row" }, preset, el("span", { class: "hint", text: "Times are a guide. Change them to suit the fixture." })),
    el("table", { id: "plPeriods", class: "pl-table" },
      el("thead", {}, el("tr", {}, ...["Period", "Starts (min)", "Length (min)", "Fill", ""].map((h) => el("th", { text: h })))),
      rows),
    el("div", { class: "pl-row" }, add),
    el("p", { class: "hint" }, "Starts is minutes from kickoff (−30 is half an hour before). Tick ", el("b", { text: "Fill" }),
      " to repeat the rotation until the period is full, the way the ribbon runs all through a half; the last spot is cut to end with the period. Untick it to play only the spots booked."));
}
