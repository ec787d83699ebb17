// The screen output part of the "Output" card: the display list, opening and closing the output,
// and its status lines and warnings.

import { apiCall } from "../api";
import { busyButton, showBanner } from "../banner";
import { el, replace } from "../dom";
import { getSetting, setSetting } from "../settings";
import { desk, message, onShow, onView } from "./desk";
import { chooseDisplay, displayOptions } from "./displays";
import { canvasRate, displayWarnings, outputLine, refreshWarning, sizeWarning } from "./status";
import type { PlayDisplay } from "../routes";

const displaySelect = el("select", { id: "poDisplay" });
const openButton = el("button", { type: "button", id: "poOpen", class: "primary", text: "Open the output" });
const tryButton = el("button", { type: "button", id: "poTry", text: "Try it in a window", hidden: true });
const closeButton = el("button", { type: "button", id: "poClose", text: "Close the output", disabled: true });
const lines = el("div", { class: "po-lines", id: "poOutput" });

const mac = /Mac/i.test(globalThis.navigator?.platform ?? "");

function chosen(): PlayDisplay | undefined {
  return desk.displays.find((d) => String(d.id) === displaySelect.value);
}

function fillDisplays(): void {
  const options = displayOptions(desk.displays, desk.native);
  replace(displaySelect, ...options.map((o) => el("option", { value: o.value, text: o.label })));
  displaySelect.value = chooseDisplay(options, desk.displays, displaySelect.value || getSetting("playoutDisplay", ""));
  tryButton.hidden = !desk.native;
  drawLines();
}

/** Asks for the displays again (a failure leaves an empty list). */
export async function loadDisplays(): Promise<void> {
  try {
    const answer = await apiCall("playout/displays");
    desk.displays = Array.isArray(answer?.displays) ? answer.displays : [];
    desk.native = answer?.native === true;
  } catch {
    desk.displays = [];
  }
  fillDisplays();
}

displaySelect.addEventListener("change", () => {
  setSetting("playoutDisplay", displaySelect.value);
  drawLines();
});

async function open(windowed: boolean): Promise<void> {
  const d = chosen();
  if (!windowed && desk.native && d?.control &&
    !confirm(`Lumastrider’s own window is on ${d.name}: the output would cover it. Open it there anyway? ` +
      "(To close it again, press Close the output from another window, or quit the app.)")) return;
  const answer = await apiCall("playout/output/open", { display: d?.id ?? 0, windowed, base: location.origin });
  if (answer?.native) return;
  const popup = window.open(location.origin + String(answer?.url ?? ""), "lsOutput", "popup,width=960,height=540");
  if (!popup) showBanner("The browser blocked the output window: allow pop-ups for this page, then press Open the output again.");
}

openButton.addEventListener("click", () => void busyButton(openButton, "Opening…", () => open(false)).then(drawLines));
tryButton.addEventListener("click", () => void busyButton(tryButton, "Opening…", () => open(true)).then(drawLines));
closeButton.addEventListener("click", () => {
  apiCall("playout/output/close").catch((err) => showBanner(message(err)));
});

function drawLines(): void {
  const v = desk.view;
  const show = desk.show;
  if (!v || !show) return;
  const out = v.output;
  const warnings: string[] = [];
  if (out.open) {
    warnings.push(refreshWarning(out.hz ?? 0, canvasRate(show)), sizeWarning({ ...v, show }));
  } else {
    warnings.push(...displayWarnings(chosen(), show, mac));
  }
  if (v.layout) warnings.push(v.layout);
  replace(lines, el("p", { class: out.open ? "po-open" : "", text: outputLine(v, desk.native) }),
    ...warnings.filter((w) => w).map((w) => el("p", { class: "warn", text: w })));
  closeButton.disabled = !out.open;
  openButton.textContent = out.open && out.native ? "Move the output here" : "Open the output";
}

/** Returns the screen output part of the Output card. */
export function screenPart(): HTMLElement[] {
  onView(drawLines);
  onShow(drawLines);
  return [
    el("div", { class: "po-row" }, el("label", {}, "Show it on ", displaySelect), openButton, tryButton, closeButton),
    lines,
  ];
}
