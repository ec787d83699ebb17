// The "Screens" card of the Converter: head, venue note, tabs and search, and the list, ticked,
// custom-size and edit views.

import { el, replace } from "../dom";
import { onFeed } from "../feed";
import { afterPointer } from "../pointer";
import { getSetting, setSetting } from "../settings";
import "./picker.css";
import { boardEditor, editFooter } from "./boardeditor";
import { customView } from "./custom";
import { makeDefault, ticksEqualDefault } from "./defaults";
import { layoutDrawing } from "./drawing";
import { canMake, fullKey, fullPicks, fullText, missingWarning, tickTiles, type FullLength } from "./fulllength";
import { leagues, matches, tickVenue, venueGroups, venueTicks, type VenueGroup } from "./groups";
import { job, onJobChange } from "./job";
import { boardsForJob, layoutLine, notUsed, sameAsLine, sharedWith, suits, tagsLine, title } from "./resolve";
import { isSlot, leagueOf, thousands, usable, type Screen } from "./screen";
import {
  onPickerChange, picker, reloadScreens, saveFull, saveList, saveMyDefault, setEditing, tickMyDefault,
} from "./state";

const note = el("div", { class: "picker-note", hidden: true });
const tabs = el("div", { class: "picker-tabs" });
const search = el("input", { type: "search", class: "picker-search", placeholder: "Search venues or screens" });
const body = el("div", { class: "picker-body" });
let savedDefaultShown = false;
/** A redraw of the body asked for while one of its fields was being typed in. */
let bodyHeld = false;

function button(text: string, onclick: () => void, attrs: Record<string, string> = {}): HTMLButtonElement {
  return el("button", { type: "button", text, onclick, ...attrs });
}

// The head's controls live as long as the card and are shown, hidden and relabelled in place:
// a click that follows typing must find the button it was pressed on.
const hint = el("span", { class: "hint" });
const savedNote = el("span", { class: "picker-ok", text: "✓ Saved as your default. The app starts with these ticked." });
const yourDefault = el("span", { class: "picker-ok", text: "✓ Your default" });
const makeDefaultButton = button("Make these my default", () => {
  saveMyDefault(makeDefault(picker.list, picker.ticked));
  savedDefaultShown = true;
  drawHead();
});
const tickDefaultButton = button("Tick my default", tickMyDefault);
const untickButton = button("Untick all", () => {
  for (const s of picker.list) s.on = false;
  saveList();
});
const editButton = button("Edit list", () => {
  picker.search = search.value = "";
  setEditing(!picker.editing);
});
const head = el("div", { class: "card-head" },
  el("div", {}, el("h2", {}, el("span", { class: "step", text: "2" }), " Screens"), " ", hint),
  el("div", { class: "buttons" }, savedNote, yourDefault, makeDefaultButton, tickDefaultButton, untickButton, editButton));

/** Whether node is a field of the body that takes typing (not a box or a radio). */
function typingIn(node: EventTarget | null): boolean {
  const field = (node instanceof HTMLInputElement && node.type !== "checkbox" && node.type !== "radio")
    || node instanceof HTMLTextAreaElement;
  return field && body.contains(node as Node);
}

/** Returns the Screens card; it draws itself on every load and change. */
export function screensCard(): HTMLElement {
  search.addEventListener("input", () => {
    picker.search = search.value;
    drawBody();
  });
  // The held redraw waits for the click that took the focus away, so that click lands.
  body.addEventListener("focusout", (e) => {
    if (bodyHeld && !typingIn(e.relatedTarget)) afterPointer(drawBody);
  });
  onPickerChange((source) => {
    savedDefaultShown = false;
    if (source === "edit") {
      drawHead();
      drawTabs();
    } else draw();
  });
  onJobChange(draw);
  watchFeed();
  return el("section", { class: "card", id: "screensCard" },
    head, note, el("div", { class: "picker-bar" }, tabs, search), body);
}

function draw(): void {
  drawHead();
  drawTabs();
  drawBody();
}

function drawHead(): void {
  const list = picker.list;
  const n = boardsForJob(list, job).length;
  const k = notUsed(list, job);
  hint.textContent = `${n} ${n === 1 ? "screen" : "screens"} ticked` + (k ? ` (+${k} not used for this video)` : "");
  const d = picker.myDefault;
  const same = d !== null && ticksEqualDefault(list, picker.fullLengths, picker.ticked, d);
  const editing = picker.editing;
  savedNote.hidden = editing || !savedDefaultShown;
  yourDefault.hidden = editing || savedDefaultShown || !same;
  makeDefaultButton.hidden = editing || n === 0 || same;
  tickDefaultButton.hidden = editing || !d || same;
  untickButton.hidden = editing || !list.some((s) => s.on);
  editButton.textContent = editing ? "Done" : "Edit list";
}

// The tabs are rebuilt only when the set of tabs changes; their counts are written in place.
let tabKeys = "";

function drawTabs(): void {
  tabs.hidden = picker.editing;
  search.placeholder = picker.editing ? "Filter the list" : "Search venues or screens";
  const list = picker.list;
  const entries: [string, string, number][] = [
    ["ticked", "Ticked", boardsForJob(list, job).length],
    ["custom", "Custom sizes", list.filter((s) => isSlot(s) && s.on && usable(s)).length],
    ...leagues(list).map((l): [string, string, number] => [l, l, list.filter((s) => !isSlot(s) && s.on && leagueOf(s) === l).length]),
  ];
  const keys = JSON.stringify(entries.map(([value]) => value));
  if (keys !== tabKeys) {
    tabKeys = keys;
    replace(tabs, ...entries.map(([value]) => button("", () => {
      picker.tab = value;
      setSetting("tab", value);
      picker.search = search.value = "";
      draw();
    }, { "data-tab": value })));
  }
  entries.forEach(([value, name, count], i) => {
    const tab = tabs.children[i] as HTMLButtonElement;
    tab.textContent = `${name} ${count}`;
    tab.className = value === picker.tab ? "picker-tab on" : "picker-tab";
  });
}

function drawBody(): void {
  // Rebuilding the fields would throw away what is being typed (a video loading, a reload):
  // the redraw waits until the focus leaves the body's fields.
  bodyHeld = typingIn(document.activeElement);
  if (bodyHeld) return;
  const list = picker.list;
  const searching = picker.search.trim() !== "";
  const venueBoards = list.filter((s) => !isSlot(s));
  if (picker.editing) {
    const shown = venueBoards.filter((s) => matches(s, picker.search));
    replace(body, ...shown.map((s) => boardEditor(s, list)), editFooter(search));
    return;
  }
  if (picker.tab === "custom" && !searching) {
    replace(body, customView(list));
    return;
  }
  if (venueBoards.length === 0) {
    replace(body, el("p", { class: "picker-empty" }, "No screens yet. Click ", el("b", { text: "Edit list" }), " to add one."));
    return;
  }
  if (picker.tab === "ticked" && !searching) {
    replace(body, ...tickedView());
    return;
  }
  const shown = venueBoards.filter((s) => (searching ? matches(s, picker.search) : leagueOf(s) === picker.tab));
  if (shown.length === 0) {
    replace(body, el("p", { class: "picker-empty", text: searching ? `No screens match “${picker.search.trim()}”.` : "No screens in this league." }));
    return;
  }
  replace(body, ...venueGroups(shown).map((g) => venueCard(g, searching)));
}

function checkbox(checked: boolean, onchange: (on: boolean) => void): HTMLInputElement {
  const box = el("input", { type: "checkbox" });
  box.checked = checked;
  box.addEventListener("change", () => onchange(box.checked));
  return box;
}

function venueCard(g: VenueGroup, searching: boolean): HTMLElement {
  const defs = picker.fullLengths[g.venue] ?? [];
  const t = venueTicks(g, picker.fullLengths, picker.ticked);
  const all = checkbox(t.state === "all", (on) => {
    tickVenue(g, picker.fullLengths, picker.ticked, on);
    saveFull();
    saveList();
  });
  all.indeterminate = t.state === "some";
  const card = el("div", { class: "picker-venue" },
    el("label", { class: "picker-venue-head" }, all, el("b", { text: g.venue }), el("span", { class: "hint", text: `${t.on} of ${t.total}` })),
    searching && el("div", { class: "hint", text: g.league }));
  for (const s of g.boards) card.append(boardRow(s));
  if (defs.length) {
    card.append(el("div", { class: "hint", text: "Full length (360): the whole ribbon, put together from the tiles above and striped, as the venue’s own tool makes it" }));
    for (const f of defs) card.append(fullRow(g.venue, f));
  }
  return card;
}

function boardRow(s: Screen): HTMLElement {
  const fits = suits(s, job);
  return el("label", { class: fits ? "picker-row" : "picker-row dim" },
    checkbox(s.on, (on) => {
      s.on = on;
      saveList();
    }),
    el("span", { class: "picker-name", text: s.screen || "Screen" }),
    el("span", { text: `${s.w} × ${s.h}` }),
    el("span", { class: "hint", text: tagsLine(s, job) + (fits ? "" : " (not made for this video)") }));
}

function fullRow(venue: string, f: FullLength): HTMLElement {
  const key = fullKey(venue, f.name);
  const made = canMake(f, picker.list, venue, job);
  const warning = picker.ticked[key] && made ? missingWarning(f, picker.list, venue, job) : "";
  return el("div", {},
    el("label", { class: made ? "picker-row" : "picker-row dim" },
      checkbox(!!picker.ticked[key], (on) => tickFull(venue, f, on)),
      el("span", { class: "picker-name", text: f.name }),
      el("span", { text: `${thousands(f.striped.w)} × ${thousands(f.striped.h)}` }),
      el("span", { class: "hint", text: fullText(f) + (made ? "" : " (not made for this video)") })),
    warning && el("div", { class: "picker-warn", text: warning }));
}

function tickFull(venue: string, f: FullLength, on: boolean): void {
  const key = fullKey(venue, f.name);
  if (on) {
    picker.ticked[key] = true;
    tickTiles(f, picker.list, venue);
  } else delete picker.ticked[key];
  saveFull();
  if (on) saveList();
}

function tickedView(): HTMLElement[] {
  const boards = boardsForJob(picker.list, job);
  if (boards.length === 0) return [el("p", { class: "picker-empty", text: "Nothing ticked yet. Pick a league above, or search for a venue." })];
  const shared = sharedWith(boards, job);
  const items = boards.map((s, i) => {
    const first = shared[i];
    return el("div", { class: "picker-item" },
      el("b", { text: title(s) }), " ", el("span", { text: `${s.w} × ${s.h}` }),
      el("div", { class: "hint", text: tagsLine(s, job) }),
      el("div", { class: "picker-layout", text: first ? sameAsLine(s, first, job) : layoutLine(s, job) }),
      !first && layoutDrawing(s, job),
      ...job.specLines(s).map((l) => el("div", { class: l.warning ? "picker-warn" : "hint", text: (l.warning ? "⚠ " : "") + l.text })),
      button("Remove", () => {
        s.on = false;
        saveList();
      }));
  });
  for (const p of fullPicksShown()) {
    items.push(el("div", { class: "picker-item" },
      el("b", { text: `${p.venue} ${p.f.name}` }), " ", el("span", { text: `${thousands(p.f.striped.w)} × ${thousands(p.f.striped.h)} striped` }),
      el("div", { class: "hint", text: fullText(p.f) }),
      el("div", { class: "picker-layout", text: `Made after the tiles, from their files, and saved with them: the whole ${thousands(p.f.size.w)} × ${thousands(p.f.size.h)} ribbon cut into ${p.f.rows} rows of ${thousands(p.f.striped.w)} px, one under the other. ${p.f.note}`.trim() }),
      p.warning && el("div", { class: "picker-warn", text: p.warning }),
      button("Remove", () => tickFull(p.venue, p.f, false))));
  }
  return items;
}

// Ticked full lengths that are made for this video, with their missing-tile warnings.
function fullPicksShown() {
  const out: { venue: string; f: FullLength; warning: string }[] = [];
  for (const [venue, defs] of Object.entries(picker.fullLengths)) {
    for (const f of defs) {
      if (picker.ticked[fullKey(venue, f.name)] && canMake(f, picker.list, venue, job)) {
        out.push({ venue, f, warning: missingWarning(f, picker.list, venue, job) });
      }
    }
  }
  return out;
}

/** Returns what the Converter sends: the boards for the job and the full-length picks. */
export function jobScreens() {
  return { screens: boardsForJob(picker.list, job), fullLengths: fullPicks(picker.list, picker.fullLengths, picker.ticked, job) };
}

let seenRev: unknown;

// Compares two times as dates when both read as one, else as texts.
function later(a: string, b: string): boolean {
  const [x, y] = [Date.parse(a), Date.parse(b)];
  return Number.isNaN(x) || Number.isNaN(y) ? a > b : x > y;
}

// The venue note and the saved-list revision come with the feed status.
function watchFeed(): void {
  onFeed((status) => {
    const at = String(status.venueNoteAt ?? "");
    if (status.venueNote && at && later(at, String(getSetting("venueNoteSeen", "")))) {
      replace(note, el("span", { text: String(status.venueNote) }), " ", button("OK", () => {
        setSetting("venueNoteSeen", at);
        note.hidden = true;
      }));
      note.hidden = false;
    } else note.hidden = true;
    const rev = status.screensRev;
    if (rev !== undefined && seenRev !== undefined && rev !== seenRev) reloadScreens();
    if (rev !== undefined) seenRev = rev;
  });
}
