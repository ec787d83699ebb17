// The names panel of the build card: the list and its file, the look, the space, how it plays,
// the speed, and the names build with Stop.

import { busyButton } from "../banner";
import { el, replace } from "../dom";
import { picker } from "../picker/state";
import { getSetting } from "../settings";
import { usable } from "../picker/screen";
import { editor, onRedraw, redraw, touch } from "./editor";
import { namesBuild, stopNamesBuild } from "./namesbuild";
import { namesMeasure } from "./namesdraw";
import { namesOf, parseNamesFile, type XmlElement } from "./namesfile";
import { namesSpeedText, namesStrip, namesWindow, sliderToSpeed, speedToSlider, type NamesStrip } from "./namesstrip";

const list = el("textarea", { id: "dNamesText", rows: 6, placeholder: "One name per line" });
const fileInput = el("input", { type: "file", accept: ".txt,.csv,.tsv,.xml,.json,text/plain,text/csv,text/tab-separated-values,text/xml,application/xml,application/json", hidden: true });
const load = el("button", { type: "button", id: "dNamesLoad", text: "Load names…" });
const count = el("span", { id: "dNamesCount", class: "hint" });
const look = el("select", { id: "dNamesLayer" });
const sep = el("input", { type: "checkbox", id: "dNamesSep" });
const gap = el("input", { type: "number", id: "dNamesGap", min: "0", max: "4000", step: "1" });
const plays = el("select", { id: "dNamesLoop" },
  el("option", { value: "loop", text: "Round and round" }),
  el("option", { value: "once", text: "Once through" }));
const playsNote = el("div", { class: "hint", id: "dNamesLoopNote" });
const speed = el("input", { type: "range", id: "dNamesSpeed", min: "0", max: "1000", step: "1" });
const speedNote = el("div", { class: "hint", id: "dNamesSpeedText" });
const build = el("button", { type: "button", id: "dNamesBuild", class: "primary", text: "Build names scroller" });
const stop = el("button", { type: "button", id: "dNamesStop", text: "Stop", hidden: true });
const panel = el("div", { class: "d-names", id: "dNamesPanel" });

let strip: NamesStrip | null = null;

/** The strip of the design as it is now; laid out again only after a change. */
export function currentStrip(): NamesStrip {
  return (strip ??= namesStrip(editor.doc, namesMeasure));
}

/** The window the crawl is built at, from the ticked converter screens. */
export function currentWindow(): number {
  return namesWindow(picker.list.filter((s) => s.on && usable(s)), editor.doc.h);
}

function parseXml(text: string): XmlElement {
  const doc = new DOMParser().parseFromString(text, "application/xml");
  if (doc.getElementsByTagName("parsererror").length) throw new Error("it isn’t valid XML");
  return doc.documentElement;
}

const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

function refreshTexts(): void {
  const { doc } = editor;
  const n = namesOf(doc.names.text).length;
  count.textContent = n ? plural(n, "name") : "No names yet";
  playsNote.textContent = doc.names.loop
    ? "Seamless: after the last name the first comes round again, so the clip can loop all night."
    : "Starts and ends with an empty ribbon, like film credits.";
  speedNote.textContent = namesSpeedText(currentStrip(), doc.names.speed, doc.h, currentWindow(), n > 0);
}

/** Fills the panel's fields from the design; shown only in names mode. */
export function refreshNames(): void {
  const { doc } = editor;
  panel.hidden = doc.mode !== "names" || doc.canvas !== "tile";
  if (panel.hidden) return;
  if (list.value !== doc.names.text) list.value = doc.names.text;
  const texts = doc.layers.map((l, i) => [l, i] as const).filter(([l]) => l.type === "text");
  const style = currentStrip().style;
  replace(look, ...(texts.length
    ? texts.map(([l, i]) => el("option", { value: String(i), text: l.text?.trim() || "(empty text)" }))
    : [el("option", { value: "-1", text: "Add a text layer first" })]));
  look.disabled = !texts.length;
  if (style) look.value = String(doc.layers.indexOf(style));
  sep.checked = doc.names.sep;
  gap.value = String(doc.names.gap);
  plays.value = doc.names.loop ? "loop" : "once";
  speed.value = String(speedToSlider(doc.names.speed));
  refreshTexts();
}

// The names panel's edits only store the design and refresh what they change.
function changed(): void {
  strip = null;
  touch();
  refreshTexts();
  redraw();
}

async function loadFile(file: File): Promise<void> {
  try {
    const names = parseNamesFile(await file.text(), file.name, parseXml);
    if (!names.length) throw new Error("no names found in it");
    const had = namesOf(editor.doc.names.text).length;
    if (had && !confirm(`Replace the ${plural(had, "name")} in the list with the ${plural(names.length, "name")} in ${file.name}?`)) return;
    editor.doc.names.text = names.join("\n");
    list.value = editor.doc.names.text;
    changed();
  } catch (err) {
    throw new Error(`Couldn’t read names from ${file.name}: ${err instanceof Error ? err.message : String(err)}`);
  }
}

async function runBuild(): Promise<void> {
  const doc = structuredClone(editor.doc);
  await document.fonts.ready;
  stop.hidden = false;
  stop.disabled = false;
  try {
    await namesBuild(doc, namesStrip(doc, namesMeasure), {
      folder: getSetting("designFolder", "").trim(),
      window: currentWindow(), t: Math.min(editor.clock.pausedAt, doc.loop),
      progress: (text) => { build.textContent = text; },
    });
  } finally {
    stop.hidden = true;
  }
}

/** The names panel, for the build card. */
export function namesPanel(): HTMLElement {
  list.addEventListener("input", () => {
    editor.doc.names.text = list.value;
    changed();
  });
  load.addEventListener("click", () => fileInput.click());
  fileInput.addEventListener("change", () => {
    const file = fileInput.files?.[0];
    fileInput.value = "";
    if (file) void busyButton(load, "Reading…", () => loadFile(file));
  });
  look.addEventListener("change", () => {
    editor.doc.names.layer = Number(look.value);
    changed();
  });
  sep.addEventListener("change", () => {
    editor.doc.names.sep = sep.checked;
    changed();
  });
  gap.addEventListener("change", () => {
    const v = Math.round(Number(gap.value));
    editor.doc.names.gap = Number.isFinite(v) ? Math.min(4000, Math.max(0, v)) : editor.doc.names.gap;
    gap.value = String(editor.doc.names.gap);
    changed();
  });
  plays.addEventListener("change", () => {
    editor.doc.names.loop = plays.value === "loop";
    changed();
  });
  speed.addEventListener("input", () => {
    editor.doc.names.speed = sliderToSpeed(Number(speed.value));
    touch();
    refreshTexts();
  });
  build.addEventListener("click", () => void busyButton(build, "Building…", runBuild));
  stop.addEventListener("click", () => {
    stop.disabled = true;
    stopNamesBuild();
  });
  // Every commit redraws: the strip is laid out again at its next use.
  onRedraw(() => { strip = null; });
  panel.append(
    el("label", { class: "d-field" }, "Names", list),
    el("div", { class: "row" }, load, fileInput, count),
    el("label", { class: "d-field" }, "Names look like", look),
    el("label", { class: "d-tick" }, sep, "Put the rest of the tile between the names"),
    el("label", { class: "d-field" }, "Space", gap, "px"),
    el("label", { class: "d-field" }, "Plays", plays), playsNote,
    el("div", { class: "d-field" }, el("span", { text: "Speed" }), speed, speedNote),
    el("div", { class: "row" }, build, stop));
  return panel;
}
