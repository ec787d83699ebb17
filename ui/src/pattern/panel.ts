// The Test pattern section's card: venue, own screens, screen ticks, kind and its settings,
// file types, the start button with its note, and the previews.

import { apiCall } from "../api";
import { bannerResolved, showBanner } from "../banner";
import { typeNames } from "../batch/notes";
import { buildOptions, fileTypes, followJob, onFileTypesChange, setFileTypes, showYourFiles } from "../converter/shared";
import { el, replace } from "../dom";
import { jobFollowing } from "../job";
import { thousands } from "../picker/screen";
import { afterPointer } from "../pointer";
import { patternBody } from "./body";
import { goLabel, goNote, hapNote, startCheck } from "./checks";
import { rateOf, screenName } from "./groups";
import { kindNotes, kindTitles, kinds, panelOf, takesBadge, type Kind } from "./kinds";
import { ownEditor } from "./owneditor";
import { askPreviews, previews } from "./previews";
import { colourNames, fullOffKey, screenOffKey, type PatternSettings } from "./settings";
import { entry, groups, offeredFulls, pat, pickVenue, rebuildVenues, storePattern, tickedFulls, tickedScreens } from "./state";
import { ownKey, tickedFolder } from "./venues";

const venueSelect = el("select", { id: "pVenue" });
const ownBox = el("div", { hidden: true });
const ticks = el("div", { id: "pScreens", class: "p-screens" });
const kindSelect = el("select", { id: "pType" }, ...kinds.map((k) => el("option", { value: k, text: kindTitles[k] })));
const badge = el("input", { type: "checkbox", id: "pBadge" });
const badgeRow = el("label", { id: "pBadgeRow" }, badge, " Lumastrider logo");
const goButton = el("button", { type: "button", id: "pGo", class: "primary", text: "Make the test pattern" });
const goNoteLine = el("span", { id: "pGoNote", class: "hint" });
const typeBoxes = Object.entries(typeNames).map(([type, name]) => {
  const box = el("input", { type: "checkbox", value: type });
  box.addEventListener("change", () => setFileTypes(typeBoxes.filter((b) => b.box.checked).map((b) => b.type)));
  return { type, box, label: el("label", {}, box, " ", name) };
});

// The cause of a refused start's banner: any change to what is asked puts it right.
const refused = "pattern refused";

/** What is asked changed (a setting, the screens, the file types): a refusal of the earlier ask goes. */
function asked(): void {
  bannerResolved(refused);
  updateGo();
}

/** A setting changed: store it, update the button at once and the previews after a pause. */
function changed(): void {
  storePattern();
  asked();
  askPreviews();
}

type NumberKey = "colSecs" | "moveSecs" | "modW" | "modH" | "cabW" | "cabH" | "mapSecs" | "stepSecs";
const numberFields: { key: NumberKey; input: HTMLInputElement; zeroShown: boolean }[] = [];

/** A number field of a setting; empty stores 0, shown empty when zeroShown is false. */
function numberOf(id: string, key: NumberKey, min: number, max: number, placeholder = "", zeroShown = true): HTMLInputElement {
  const input = el("input", { type: "number", id, min, max, step: "any", placeholder: placeholder || undefined });
  input.addEventListener("input", () => {
    const n = Number(input.value);
    pat.s[key] = input.value.trim() === "" || !Number.isFinite(n) ? 0 : n;
    changed();
  });
  numberFields.push({ key, input, zeroShown });
  return input;
}

const colourBoxes = colourNames.map((c) => {
  const box = el("input", { type: "checkbox", value: c });
  box.addEventListener("change", () => {
    pat.s.colours = colourNames.filter((n) => colourBoxes.some((b) => b.box.value === n && b.box.checked));
    changed();
  });
  return { box, label: el("label", {}, box, " ", c[0].toUpperCase() + c.slice(1)) };
});
const tcStart = el("input", { type: "text", id: "pTcStart", size: 11 });
tcStart.addEventListener("input", () => {
  pat.s.tcStart = tcStart.value;
  changed();
});

const modNote = el("p", { id: "pModNote", class: "hint" });
const stepNote = el("p", { id: "pStepNote", class: "hint" });
const lenNote = el("p", { id: "pLenNote", class: "hint" });
const tcRow = el("span", { id: "pTcRow", class: "p-row" }, "Timecode starts at ", tcStart);

/** Number fields with their unit and range, the range marked while one of them holds a value outside it. */
function ranged(min: number, max: number, ...parts: (Node | string)[]): HTMLElement {
  return el("span", { class: "p-ranged" }, ...parts, " ", el("span", { class: "hint p-range", text: `${min}–${max}` }));
}

const panels = {
  test: el("div", { id: "pTestOpts", class: "p-opts" },
    el("div", { class: "p-row" }, ...colourBoxes.map((b) => b.label),
      ranged(0, 120, el("label", {}, "Each colour ", numberOf("pColSecs", "colSecs", 0, 120), " s")),
      ranged(0, 600, el("label", {}, "Moving test ", numberOf("pMoveSecs", "moveSecs", 0, 600), " s"))),
    el("p", { class: "hint", text: kindNotes.test })),
  modules: el("div", { id: "pModOpts", class: "p-opts" },
    el("div", { class: "p-row" },
      ranged(1, 4096, el("label", {}, "LED module ", numberOf("pModW", "modW", 1, 4096)), " × ", numberOf("pModH", "modH", 1, 4096), " px"),
      ranged(0, 64, el("label", {}, "Cabinet ", numberOf("pCabW", "cabW", 0, 64, "–", false)), " × ",
        numberOf("pCabH", "cabH", 0, 64, "–", false), " modules"),
      ranged(0, 600, el("label", {}, "Length ", numberOf("pMapSecs", "mapSecs", 0, 600, "spec", false), " s"))),
    modNote),
  step: el("div", { id: "pStepOpts", class: "p-opts" },
    el("div", { class: "p-row" }, ranged(1, 120, el("label", {}, "Each field ", numberOf("pStepSecs", "stepSecs", 1, 120), " s"))),
    stepNote),
  length: el("div", { id: "pLenOpts", class: "p-opts" },
    el("div", { class: "p-row" }, ranged(0, 600, el("label", {}, "Length ", numberOf("pLenSecs", "mapSecs", 0, 600, "spec", false), " s")),
      tcRow),
    lenNote),
};

/** Puts the stored settings into the kind's controls. */
function showSettings(p: PatternSettings): void {
  kindSelect.value = p.type;
  badge.checked = p.badge;
  for (const b of colourBoxes) b.box.checked = p.colours.includes(b.box.value);
  for (const f of numberFields) {
    if (document.activeElement === f.input) continue;
    f.input.value = p[f.key] === 0 && !f.zeroShown ? "" : String(p[f.key]);
  }
  if (document.activeElement !== tcStart) tcStart.value = p.tcStart;
}

function drawKind(): void {
  const kind: Kind = pat.s.type;
  const panel = panelOf(kind);
  for (const [name, box] of Object.entries(panels)) box.hidden = name !== panel;
  badgeRow.hidden = !takesBadge(kind);
  tcRow.hidden = kind !== "sync";
  modNote.textContent = panel === "modules" ? kindNotes[kind] : "";
  stepNote.textContent = panel === "step" ? kindNotes[kind] : "";
  lenNote.textContent = panel === "length" ? kindNotes[kind] : "";
}

function drawVenues(): void {
  replace(venueSelect, ...pat.venues.map((v) => el("option", { value: v.key, text: v.label, disabled: !!v.disabled })));
  venueSelect.value = pat.key;
}

function drawOwn(): void {
  ownBox.hidden = pat.key !== ownKey;
  if (ownBox.hidden) {
    replace(ownBox);
    return;
  }
  replace(ownBox, ownEditor(pat.s.own, () => {
    storePattern();
    afterPointer(drawTicks);
    asked();
    askPreviews();
  }, () => {
    storePattern();
    drawTicks();
    changed();
  }));
}

function tick(key: string, text: string, muted: string): HTMLElement {
  const box = el("input", { type: "checkbox" });
  box.checked = !pat.s.off[key];
  box.addEventListener("change", () => {
    if (box.checked) delete pat.s.off[key];
    else pat.s.off[key] = true;
    changed();
  });
  return el("label", { class: "p-tick" }, box, " ", text, " ", el("span", { class: "hint", text: muted }));
}

function drawTicks(): void {
  const screens = entry().screens.map((s) => tick(screenOffKey(s), screenName(s),
    `${s.w} × ${s.h} · ${rateOf(s)} fps` + (s.cabs?.length ? " · own cabinet layout" : "")));
  const fulls = offeredFulls().map((f) => tick(fullOffKey(f.venue, f.def.name), `${f.def.name} full length`,
    `${thousands(f.def.size.w)} × ${thousands(f.def.size.h)}, striped as ${thousands(f.def.striped.w)} × ${thousands(f.def.striped.h)} · ${f.fps} fps`));
  replace(ticks, ...screens, ...fulls);
}

/** Updates the start button, its note and the file-type boxes. */
export function updateGo(): void {
  const g = groups();
  const files = g.screens.length + g.fulls.length;
  const check = startCheck(pat.s, files);
  const running = jobFollowing();
  goButton.textContent = goLabel(files);
  goButton.disabled = running || check !== "";
  goNoteLine.textContent = goNote(running, check, hapNote(fileTypes(), g.screens));
  const on = fileTypes();
  for (const b of typeBoxes) b.box.checked = on.includes(b.type);
}

/** Redraws the whole section (a change of venue or kind, the screen list, the section shown). */
export function drawSection(): void {
  rebuildVenues();
  drawVenues();
  drawOwn();
  drawTicks();
  showSettings(pat.s);
  drawKind();
  updateGo();
}

async function start(): Promise<void> {
  showBanner("");
  goButton.disabled = true;
  try {
    await apiCall("pattern/start", {
      folder: entry().folder || tickedFolder,
      screens: tickedScreens(),
      pattern: patternBody(pat.s),
      options: buildOptions(),
      fullLengths: tickedFulls().map((f) => ({ venue: f.venue, name: f.def.name, fps: f.fps, len: f.len })),
    });
    followJob();
    showYourFiles();
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err), refused);
  }
  updateGo();
}

/** Returns the section's card. */
export function patternCard(): HTMLElement {
  venueSelect.addEventListener("change", () => {
    pickVenue(venueSelect.value);
    bannerResolved(refused);
    drawSection();
    askPreviews(0);
  });
  kindSelect.addEventListener("change", () => {
    pat.s.type = kindSelect.value as Kind;
    storePattern();
    bannerResolved(refused);
    drawSection();
    askPreviews(0);
  });
  badge.addEventListener("change", () => {
    pat.s.badge = badge.checked;
    changed();
  });
  goButton.addEventListener("click", () => void start());
  onFileTypesChange(asked);
  return el("section", { class: "card p-card", id: "pattern" },
    el("div", { class: "card-head" }, el("div", {}, el("h2", { text: "Test pattern" }),
      el("p", { class: "hint", text: "Patterns for commissioning a screen, made to its exact size, rate and length." }))),
    el("div", { class: "p-row" }, el("label", { for: "pVenue", text: "Screens" }), venueSelect),
    ownBox,
    ticks,
    el("div", { class: "p-row" }, el("label", { for: "pType", text: "Pattern" }), kindSelect, badgeRow),
    panels.test, panels.modules, panels.step, panels.length,
    el("div", { class: "p-row p-types" }, el("span", { class: "hint", text: "File types" }), ...typeBoxes.map((b) => b.label)),
    el("div", { class: "p-row" }, goButton, goNoteLine),
    previews);
}
