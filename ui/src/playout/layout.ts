// The layout part of the "Output" card: "Ribbons from", the canvas settings, the ribbon list
// and the layout map with its note.

import { el, replace } from "../dom";
import { defaultVenueKey, venueChoices, type VenueChoice } from "../picker/groups";
import { picker } from "../picker/state";
import { getSetting, setSetting } from "../settings";
import { canvasForm, fades, readCanvas } from "./canvas";
import { ribbonColours } from "./clips";
import { desk, edited, onShow, onView } from "./desk";
import { position, rowSpans, rowWidth, rowsText, sizeText, stack, takeRibbons } from "./ribbons";
import { mapNote } from "./status";
import type { PlayRibbon, PlayShow } from "../routes";

const venueSelect = el("select", { id: "poVenue" });
let choices: VenueChoice[] = [];
/** The group the list showed before a change, restored when the change is declined. */
let shownKey = "";

const widthIn = el("input", { type: "number", id: "poW", min: 16, max: 8192, step: 2 });
const heightIn = el("input", { type: "number", id: "poH", min: 16, max: 8192, step: 2 });
const rowIn = el("input", { type: "number", id: "poRowW", min: 0, max: 8192, placeholder: "full" });
const fpsIn = el("input", { type: "number", id: "poFps", min: 1, max: 120, step: 0.001 });
const fadeSelect = el("select", { id: "poFade" }, ...fades.map((f) => el("option", { value: String(f.value), text: f.label })));

const ribbonList = el("ul", { class: "po-ribbons", id: "poRibbons" });
const map = el("canvas", { class: "po-map", id: "poMap", width: 640, height: 360 });
const note = el("p", { class: "hint", id: "poMapNote" });

function chosenKey(): string {
  const offered = (k: string | undefined) => !!k && choices.some((c) => c.key === k);
  const order = [desk.show?.venue, getSetting("playoutVenue", ""), defaultVenueKey(picker.list, picker.myDefault)];
  return order.find(offered) ?? choices[0]?.key ?? "";
}

/**
 * Fills "Ribbons from" with the page's venue groups; a working show without ribbons takes them
 * from the chosen group.
 */
export function fillVenues(): void {
  choices = venueChoices(picker.list);
  replace(venueSelect, ...choices.map((c) => el("option", { value: c.key, text: c.label })));
  venueSelect.value = shownKey = chosenKey();
  const show = desk.show;
  const group = choices.find((c) => c.key === venueSelect.value);
  if (show && show.ribbons.length === 0 && group) {
    takeRibbons(show, group.key, group.screens);
    fillForm();
    edited();
  }
}

venueSelect.addEventListener("change", () => {
  const show = desk.show;
  const group = choices.find((c) => c.key === venueSelect.value);
  if (!show || !group) return;
  const hasFiles = show.loop.length > 0 || show.cues.some((c) => Object.values(c.files).some((f) => f.trim()));
  if (show.ribbons.length && hasFiles &&
    !confirm("Take the ribbons from this venue instead? Files are kept for ribbons with the same names; the others need choosing again.")) {
    venueSelect.value = shownKey;
    return;
  }
  shownKey = group.key;
  setSetting("playoutVenue", group.key);
  takeRibbons(show, group.key, group.screens);
  fillForm();
  edited();
});

/** Fills the canvas settings from the working show. */
export function fillForm(): void {
  if (!desk.show) return;
  const f = canvasForm(desk.show.output);
  widthIn.value = f.w;
  heightIn.value = f.h;
  rowIn.value = f.rowW;
  fpsIn.value = f.fps;
  fadeSelect.value = f.fade;
}

for (const input of [widthIn, heightIn, rowIn, fpsIn]) {
  input.addEventListener("input", () => {
    if (!desk.show) return;
    Object.assign(desk.show.output, readCanvas({ w: widthIn.value, h: heightIn.value, rowW: rowIn.value, fps: fpsIn.value }));
    edited();
  });
}
fadeSelect.addEventListener("change", () => {
  if (!desk.show) return;
  desk.show.output.fade = Number(fadeSelect.value);
  edited();
});

interface RibbonRow { ribbon: PlayRibbon; node: HTMLElement; tick: HTMLInputElement; x0: HTMLInputElement; y: HTMLInputElement; rows: HTMLElement }
let ribbonRows: RibbonRow[] = [];
let ribbonShape = "";
let drawnShow: PlayShow | null = null;

function drawRibbons(): void {
  const show = desk.show;
  if (!show) return;
  const shape = JSON.stringify(show.ribbons.map((r) => [r.name, r.w, r.h]));
  // Rows hold their ribbons: a new show (or new ribbons) builds them again.
  if (shape !== ribbonShape || show !== drawnShow || show.ribbons.some((r, i) => ribbonRows[i]?.ribbon !== r)) {
    ribbonShape = shape;
    drawnShow = show;
    ribbonRows = show.ribbons.map((r) => {
      const tick = el("input", { type: "checkbox" });
      tick.addEventListener("change", () => {
        r.off = !tick.checked || undefined;
        stack(show);
        edited();
      });
      const x0 = el("input", { type: "number", min: 0, class: "po-pos", "aria-label": `${r.name}: first row starts` });
      const y = el("input", { type: "number", min: 0, class: "po-pos", "aria-label": `${r.name}: from line` });
      x0.addEventListener("input", () => {
        r.x0 = position(x0.value);
        edited();
      });
      y.addEventListener("input", () => {
        r.y = position(y.value);
        edited();
      });
      const rows = el("span", { class: "hint" });
      return { ribbon: r, tick, x0, y, rows, node: el("li", { class: "po-ribbon" },
        el("label", {}, tick, " ", el("b", { text: r.name })), " ", el("span", { class: "hint", text: sizeText(r) }),
        " · First row starts ", x0, " px in, from line ", y, " · ", rows) };
    });
    replace(ribbonList, ...ribbonRows.map((r) => r.node));
  }
  const rowW = rowWidth(show.output);
  show.ribbons.forEach((r, i) => {
    const row = ribbonRows[i];
    row.tick.checked = !r.off;
    if (document.activeElement !== row.x0) row.x0.value = String(r.x0);
    if (document.activeElement !== row.y) row.y.value = String(r.y);
    row.rows.textContent = rowsText(r, rowW);
  });
}

function drawMap(): void {
  const show = desk.show;
  if (!show) return;
  const { w, h } = show.output;
  const scale = Math.min(640 / w, 360 / h);
  map.width = Math.max(1, Math.round(w * scale));
  map.height = Math.max(1, Math.round(h * scale));
  const ctx = map.getContext("2d");
  if (!ctx) return;
  ctx.fillStyle = "#000";
  ctx.fillRect(0, 0, map.width, map.height);
  const rowW = rowWidth(show.output);
  ctx.font = "11px sans-serif";
  ctx.textBaseline = "top";
  show.ribbons.forEach((r, i) => {
    if (r.off) return;
    const colour = ribbonColours[i % ribbonColours.length];
    const spans = rowSpans(r, rowW);
    ctx.fillStyle = colour;
    for (const s of spans) ctx.fillRect(s.x * scale, s.y * scale, Math.max(1, s.w * scale), Math.max(1, s.h * scale));
    if (spans.length) {
      ctx.fillStyle = "#000";
      ctx.fillText(r.name, spans[0].x * scale + 2, spans[0].y * scale + 1);
    }
  });
}

function drawNote(): void {
  if (desk.show && desk.view) note.textContent = mapNote(desk.view, desk.show);
}

/** Returns the layout part of the Output card. */
export function layoutPart(): HTMLElement[] {
  const restack = el("button", { type: "button", id: "poStack", text: "Stack them from the top again", onclick: () => {
    if (!desk.show) return;
    stack(desk.show);
    edited();
  } });
  onShow(() => {
    drawRibbons();
    drawMap();
    drawNote();
  });
  onView(drawNote);
  return [
    el("div", { class: "po-row" }, el("label", {}, "Ribbons from ", venueSelect), restack),
    el("div", { class: "po-row" },
      el("label", {}, "Output ", widthIn, " × ", heightIn),
      el("label", {}, "Rows ", rowIn, " px wide"),
      el("label", {}, "Frame rate ", fpsIn),
      el("label", {}, "Between clips ", fadeSelect)),
    ribbonList,
    el("div", { class: "po-map-box" }, map),
    note,
  ];
}
