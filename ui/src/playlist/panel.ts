// The Playlist section's card: the match, the venue and the screens it runs on, opening and
// starting playlists, the periods, the sponsors, the plan as drawn, the file types and the calls.

import { typeNames } from "../batch/notes";
import { fileTypes, onFileTypesChange, setFileTypes } from "../converter/shared";
import { el, replace } from "../dom";
import { doneBox, fromSchedule, makeButton, newButton, openButton, pathField, reportButton, saveButton, setButtons, wireActions } from "./actions";
import { edited, reshaped, setRedraw } from "./changes";
import { drawPeriods, onPeriodRename, periodsBox } from "./periods";
import { onPlan, schedulePlan } from "./plan";
import { playsNote, refreshPlays } from "./plays";
import { screenName } from "./request";
import { drawSponsors, drawSpots, drawTotals, sponsorsBox } from "./sponsors";
import { working } from "./state";
import { drawTimeline, timeline, warnings } from "./timeline";
import { chosenVenue, refreshVenue, setVenueKey, venueGroups, venueKey } from "./venue";

const name = el("input", { type: "text", id: "plName", placeholder: "Riverside v Harbour City" });
const date = el("input", { type: "date", id: "plDate" });
const kick = el("input", { type: "time", id: "plKick" });
const venue = el("select", { id: "plVenue" });
const screens = el("div", { id: "plScr", class: "pl-row" });

const typeBoxes = Object.entries(typeNames).map(([type, label]) => {
  const box = el("input", { type: "checkbox", value: type });
  box.addEventListener("change", () => setFileTypes(typeBoxes.filter((b) => b.box.checked).map((b) => b.type)));
  return { type, box, label: el("label", {}, box, " ", label) };
});

function drawTypes(): void {
  const on = fileTypes();
  for (const b of typeBoxes) b.box.checked = on.includes(b.type);
}

function drawMatch(): void {
  const m = working().match;
  for (const [input, value] of [[name, m.name], [date, m.date], [kick, m.kickoff]] as const) {
    if (document.activeElement !== input) input.value = value;
  }
}

function drawVenue(): void {
  refreshVenue();
  replace(venue, ...venueGroups().map((g) => el("option", { value: g.key, text: g.label })));
  venue.value = venueKey();
}

function drawScreens(): void {
  const skip = new Set(working().skip ?? []);
  const ticks = (chosenVenue()?.screens ?? []).map((s) => {
    const key = screenName(s);
    const box = el("input", { type: "checkbox" });
    box.checked = !skip.has(key);
    box.addEventListener("change", () => {
      const w = working();
      const rest = (w.skip ?? []).filter((k) => k !== key);
      if (!box.checked) rest.push(key);
      if (rest.length) w.skip = rest;
      else delete w.skip;
      edited();
      drawSponsors();
    });
    return el("label", {}, box, ` ${s.screen || key} (${s.w} × ${s.h})`);
  });
  replace(screens, el("span", { class: "hint", text: "Runs on" }), ...ticks);
}

/** Redraws the whole section from the working playlist and plans it again. */
export function drawSection(): void {
  drawMatch();
  drawVenue();
  drawScreens();
  drawPeriods();
  drawSponsors();
  drawTypes();
  drawTimeline();
  setButtons();
  schedulePlan();
  void refreshPlays();
}

function matchField(input: HTMLInputElement, key: "name" | "date" | "kickoff"): void {
  input.addEventListener("input", () => {
    working().match[key] = input.value;
    edited();
  });
}

/** Returns the section's card, wired. */
export function playlistCard(): HTMLElement {
  matchField(name, "name");
  matchField(date, "date");
  matchField(kick, "kickoff");
  venue.addEventListener("change", () => {
    setVenueKey(venue.value);
    working().venue = venue.value;
    reshaped();
  });
  setRedraw(drawSection);
  onPeriodRename(drawSpots);
  onFileTypesChange(() => {
    drawTypes();
    edited();
  });
  onPlan(() => {
    drawTimeline();
    drawTotals();
    setButtons();
    void refreshPlays();
  });
  wireActions();
  const label = (text: string, input: HTMLElement) => el("label", { class: "pl-field" }, el("span", { class: "hint", text }), input);
  return el("section", { class: "card pl-card", id: "playlist" },
    el("div", { class: "card-head" }, el("div", {}, el("h2", { text: "Sponsor playlist" }),
      el("p", { class: "hint", text: "Build a match day’s sponsor rotation, make each period into one running file, and give each sponsor a proof of play report afterwards." }))),
    el("div", { class: "pl-row" }, label("Match", name), label("Date", date), label("Kickoff", kick), label("Venue", venue)),
    screens,
    el("div", { class: "pl-row" }, pathField, openButton, newButton),
    periodsBox(),
    sponsorsBox(),
    timeline,
    warnings,
    el("div", { class: "pl-row" }, el("span", { class: "hint", text: "File types" }), ...typeBoxes.map((b) => b.label)),
    el("div", { class: "pl-row" }, saveButton, makeButton, reportButton,
      el("label", {}, fromSchedule, " Report the schedule, not the player’s log")),
    playsNote,
    doneBox,
    el("p", { class: "hint" }, "The ", el("b", { text: "playlist" }), " (.lsplaylist) and a ", el("b", { text: "schedule" }),
      " spreadsheet (CSV) list every spot with its time. ", el("b", { text: "Running files" }),
      " are one file per period for each screen size, the sponsors’ videos back to back for exactly their spot lengths, for a media server or player without a playlist of its own. ",
      el("b", { text: "Proof of play" }),
      " is a PDF for each sponsor, one with every sponsor for the club or venue, and a CSV of every spot. When the Lumastrider player ran the match, it’s what actually played on each screen, with spots cut short by a goal or fan cam marked; otherwise it’s the schedule, and says so. Everything goes in Documents › Lumastrider Playlists › the match."));
}
