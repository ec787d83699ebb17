// Card 3 "Settings": every conversion option, each with its note. A change stores the settings,
// refreshes the notes and hands the settings to the screen picker.

import { el, replace } from "../dom";
import { jobScreens } from "../picker/card";
import { backgroundNote, fpsNote, layoutNote, lengthNote, namesNote, ownLengthLabel, tcNote, typesNote } from "./notes";
import { syncJob } from "./jobsync";
import { allTypes, conv, onFileTypesChange, setFileTypes, setStripStart, setStripped, storeSettings } from "./settings";
import { onSourceLoaded, source } from "./source";

type Choice = [value: string, label: string];

const typeLabels: Record<string, string> = { mp4: "MP4", mov: "MOV", hap: "HAP", prores: "ProRes" };
const layouts: [string, string, string][] = [
  ["auto", "Automatic", "Recommended. Picks the best way for each screen."],
  ["smart", "Smart extend", "For wide designs: keeps the start and end, repeats the middle."],
  ["center", "Whole tiles", "Centred, with the background colour filling both ends."],
  ["cut", "Edge to edge", "Starts at the left; the last tile is cut off."],
  ["asis", "Keep as is", "No tiling or layout. For a finished file you only need in another type, like MP4 to HAP."],
];

function select(id: string, choices: Choice[], value: string, onchange: (v: string) => void): HTMLSelectElement {
  const box = el("select", { id }, ...choices.map(([v, text]) => el("option", { value: v, text })));
  box.value = value;
  box.addEventListener("change", () => onchange(box.value));
  return box;
}

const notes = {
  fps: el("div", { class: "hint" }),
  types: el("div", { class: "hint" }),
  length: el("div", { class: "hint" }),
  layout: el("div", { class: "hint" }),
  names: el("div", { class: "hint" }),
  tc: el("div", { class: "hint" }),
  background: el("div", { class: "hint" }),
};

const typeBoxes = allTypes.map((t) => {
  const box = el("input", { type: "checkbox", value: t, id: `type-${t}` });
  box.addEventListener("change", () => setFileTypes(typeBoxes.filter((b) => b.checked).map((b) => b.value)));
  return box;
});
const strippedBox = el("input", { type: "checkbox", id: "strippedBox" });
const stripField = el("input", { type: "number", id: "stripStart", min: 0, max: 1919, step: 1 });
const stripRow = el("div", {});
const lenSelect = el("select", { id: "lenChoice" });
const lenCustom = el("input", { type: "number", id: "lenCustom", min: 1, step: 1 });
const tcStart = el("input", { type: "text", id: "tcStart", size: 11 });
const colour = el("input", { type: "color", id: "bgColour" });
const reset = el("button", { type: "button", text: "Reset to automatic" });
const bitrate = el("input", { type: "number", id: "bitrate", min: 1, max: 80, step: 1 });

/** Stores the settings, refreshes the notes and lets the picker, summary and preview follow. */
function changed(): void {
  storeSettings();
  refreshNotes();
  syncJob();
}

function field(label: string, ...controls: (Node | string | false)[]): HTMLElement {
  return el("div", { class: "field" }, el("span", { class: "label", text: label }), el("div", { class: "controls" }, ...controls));
}

function lengthChoices(): Choice[] {
  return [["screen", "Venue spec"], ["0", ownLengthLabel(source.current?.info ?? null)], ["5", "5 s"], ["10", "10 s"],
    ["15", "15 s"], ["30", "30 s"], ["custom", "Custom"]];
}

function drawLengthChoices(): void {
  replace(lenSelect, ...lengthChoices().map(([v, text]) => el("option", { value: v, text })));
  lenSelect.value = conv.lenChoice;
}

function layoutRadios(): HTMLElement {
  return el("div", { class: "choices column" }, ...layouts.map(([value, label, why]) => {
    const radio = el("input", { type: "radio", name: "convertFit", value });
    radio.checked = conv.fit === value;
    radio.addEventListener("change", () => {
      conv.fit = value;
      changed();
    });
    return el("label", {}, radio, el("b", { text: label }), " ", el("span", { class: "hint", text: why }));
  }));
}

/** Puts the shared controls (file types, stripped box, first-row start) back to the settings. */
function showShared(): void {
  for (const b of typeBoxes) b.checked = conv.types.includes(b.value);
  strippedBox.checked = conv.stripped;
  stripRow.hidden = !conv.stripped;
  if (document.activeElement !== stripField) stripField.value = String(conv.stripStart);
}

export function settingsCard(): HTMLElement {
  showShared();
  onFileTypesChange(() => {
    showShared();
    refreshNotes();
    syncJob();
  });
  strippedBox.addEventListener("change", () => setStripped(strippedBox.checked));
  stripField.addEventListener("input", () => {
    setStripStart(stripField.value);
    syncJob();
  });
  stripField.addEventListener("blur", () => {
    stripField.value = String(conv.stripStart);
  });
  drawLengthChoices();
  lenSelect.addEventListener("change", () => {
    conv.lenChoice = lenSelect.value;
    lenCustom.hidden = conv.lenChoice !== "custom";
    changed();
  });
  lenCustom.value = conv.lenCustom;
  lenCustom.hidden = conv.lenChoice !== "custom";
  lenCustom.addEventListener("input", () => {
    conv.lenCustom = lenCustom.value;
    changed();
  });
  tcStart.value = conv.tcStart;
  tcStart.hidden = conv.tc === "off";
  tcStart.addEventListener("input", () => {
    conv.tcStart = tcStart.value;
    changed();
  });
  colour.value = source.background;
  colour.addEventListener("input", () => {
    source.background = colour.value;
    refreshNotes();
    syncJob();
  });
  reset.addEventListener("click", () => {
    source.background = source.autoBackground;
    colour.value = source.background;
    refreshNotes();
    syncJob();
  });
  bitrate.value = conv.bitrate;
  bitrate.addEventListener("input", () => {
    conv.bitrate = bitrate.value;
    changed();
  });
  onSourceLoaded(() => {
    colour.value = source.background;
    drawLengthChoices();
    refreshNotes();
  });

  return el("section", { class: "card", id: "settingsCard" },
    el("div", { class: "card-head" }, el("div", {},
      el("h2", {}, el("span", { class: "step", text: "3" }), " Settings"),
      el("span", { class: "hint", text: "The defaults follow each venue’s spec, so most of the time you can skip this." }))),
    field("Frame rate", select("fps", [["screen", "Venue spec"], ["25", "25"], ["30", "30"], ["50", "50"], ["60", "60"], ["0", "Video’s own"]], conv.fps, (v) => {
      conv.fps = v;
      changed();
    }), notes.fps),
    field("File types", el("div", { class: "choices" }, ...typeBoxes.map((b) => el("label", {}, b, typeLabels[b.value]))), notes.types,
      el("label", {}, strippedBox, "Also save each ribbon as a ", el("b", { text: "1920 × 1080 stripped" }),
        " video: cut into 1920 px rows, stacked from the top left"),
      stripRow),
    field("Length", el("div", { class: "row" }, lenSelect, lenCustom), notes.length),
    field("Layout", layoutRadios(), notes.layout),
    field("File names", select("fileNames", [["size", "Video + size"], ["venue", "Video + venue + size"]], conv.fileNames, (v) => {
      conv.fileNames = v;
      changed();
    }), notes.names),
    field("Timecode", el("div", { class: "row" }, select("tc", [["screen", "When a screen needs it"], ["all", "Every file"], ["off", "Off"]], conv.tc, (v) => {
      conv.tc = v;
      tcStart.hidden = v === "off";
      changed();
    }), tcStart), notes.tc),
    field("Background colour", el("div", { class: "row" }, colour, reset), notes.background,
      el("div", { class: "hint", text: "Fills any space left at the ends of a screen." })),
    el("details", {}, el("summary", { text: "More options" }),
      field("MP4 / MOV bitrate", el("div", { class: "row" }, bitrate, "Mbps maximum"))));
}

function fillStripRow(): void {
  replace(stripRow, el("div", { class: "row" }, "First row starts", stripField, "px in from the left"),
    el("div", { class: "hint", text: "Leave it at 0 unless the venue’s pixel map (for Resolume or an LED processor) puts the ribbon further in. The ribbon then carries on from the left edge of the next row." }));
}
fillStripRow();

/** Refreshes every note of the card from the settings, the source and the boards for the job. */
export function refreshNotes(): void {
  const v = source.current?.info ?? null;
  const boards = jobScreens().screens;
  notes.fps.textContent = fpsNote(conv.fps, v);
  notes.types.textContent = typesNote(conv.types);
  notes.length.textContent = lengthNote(conv, v, boards.some((s) => s.league === "Cricket"));
  notes.layout.textContent = layoutNote(conv.fit, v, boards);
  notes.layout.hidden = conv.fit !== "asis";
  notes.names.textContent = namesNote(conv.fileNames, v);
  notes.tc.textContent = tcNote(conv.tc);
  notes.background.textContent = backgroundNote(source.background, source.autoBackground);
  reset.disabled = !source.autoBackground || source.background.toLowerCase() === source.autoBackground.toLowerCase();
}
