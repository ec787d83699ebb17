// The section's calls: save, make the running files, make the proof of play, open a saved
// playlist and start a new one; the result box and the state of the three buttons.

import { apiCall } from "../api";
import { busyButton, showBanner } from "../banner";
import { followJob, setFileTypes, showYourFiles } from "../converter/shared";
import { el, replace, scrollIntoViewClear } from "../dom";
import { fileManager } from "../env";
import { jobFollowing } from "../job";
import { plural } from "../text";
import { reshaped } from "./changes";
import { currentPlaylist } from "./current";
import { fromFile } from "./opened";
import { plan } from "./plan";
import { refreshPlays } from "./plays";
import { buttonStates } from "./rules";
import { freshPlaylist, replaceWorking, working } from "./state";
import { setVenueKey, venueGroups, venueKey } from "./venue";
import { fileName } from "./videos";

export const saveButton = el("button", { type: "button", id: "plSave", text: "Save the playlist and schedule" });
export const makeButton = el("button", { type: "button", id: "plMake", class: "primary", text: "Make the running files" });
export const reportButton = el("button", { type: "button", id: "plReport", text: "Make the proof of play" });
export const fromSchedule = el("input", { type: "checkbox", id: "plFromSchedule" });
export const doneBox = el("div", { id: "plDone", class: "pl-done", hidden: true });
export const pathField = el("input", { type: "text", id: "plPath", class: "pl-path", placeholder: "Full path to a saved .lsplaylist file",
  "aria-label": "Saved playlist" });
export const openButton = el("button", { type: "button", id: "plOpen", text: "Open" });
export const newButton = el("button", { type: "button", id: "plNew", text: "Start a new playlist" });

let making = false;
/** The buttons whose call is under way: a plan answer meanwhile leaves them off. */
const busyNow = new Set<HTMLButtonElement>();

/** Sets the three buttons from the latest plan, the job and the running screens. */
export function setButtons(): void {
  const b = buttonStates(plan.latest, jobFollowing() || making, currentPlaylist().screens.length);
  makeButton.disabled = b.make.disabled;
  makeButton.title = b.make.title;
  saveButton.disabled = b.saveReport || busyNow.has(saveButton);
  reportButton.disabled = b.saveReport || busyNow.has(reportButton);
}

/** Shows a result: the text, the written files' names and the link that reveals the first file. */
function showDone(text: string, answer: { folder?: string; files?: string[] }): void {
  const files = Array.isArray(answer?.files) ? answer.files : [];
  const target = files[0] || answer?.folder || "";
  const reveal = el("a", { href: "#", text: `Show in ${fileManager}`, onclick: (e: Event) => {
    e.preventDefault();
    apiCall("reveal", { path: target }).catch((err) => showBanner(err instanceof Error ? err.message : String(err)));
  } });
  replace(doneBox, el("p", { text }), el("p", { class: "hint", text: files.map(fileName).join(" · ") }), target && reveal);
  doneBox.hidden = false;
  scrollIntoViewClear(doneBox);
}

/** Runs a button's call with its busy label, then sets the buttons again. */
async function busy(button: HTMLButtonElement, label: string, action: () => Promise<void>): Promise<void> {
  busyNow.add(button);
  await busyButton(button, label, action);
  busyNow.delete(button);
  setButtons();
}

async function save(): Promise<void> {
  const answer = await apiCall("playlist/save", { playlist: currentPlaylist() });
  showDone("Saved the playlist and its schedule.", answer);
}

async function report(): Promise<void> {
  void refreshPlays(true);
  const answer = await apiCall("playlist/report", { playlist: currentPlaylist(), schedule: fromSchedule.checked });
  showDone(answer?.logged
    ? `Proof of play made from ${plural(Number(answer.plays) || 0, "logged play")}.`
    : "Proof of play made from the schedule (no plays were logged for this match).", answer);
}

async function make(): Promise<void> {
  showBanner("");
  making = true;
  setButtons();
  try {
    const doc = currentPlaylist();
    await apiCall("playlist/make", { playlist: doc, format: doc.format });
    followJob();
    showYourFiles();
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err));
  } finally {
    making = false;
  }
  setButtons();
}

async function open(): Promise<void> {
  const answer = await apiCall("playlist/open", { path: pathField.value });
  const opened = fromFile(answer?.playlist, working(), venueKey(), venueGroups());
  setVenueKey(opened.venue);
  if (opened.types) setFileTypes(opened.types);
  pathField.value = "";
  replaceWorking(opened.working);
  reshaped();
}

export const newQuestion = "Start a new playlist? The one here is cleared (a saved .lsplaylist file is kept).";

function startNew(): void {
  if (working().sponsors.length && !confirm(newQuestion)) return;
  replaceWorking(freshPlaylist());
  reshaped();
}

/** Wires the buttons. */
export function wireActions(): void {
  saveButton.addEventListener("click", () => void busy(saveButton, "Saving…", save));
  reportButton.addEventListener("click", () => void busy(reportButton, "Making the reports…", report));
  makeButton.addEventListener("click", () => void make());
  openButton.addEventListener("click", () => void busy(openButton, "Opening…", open));
  newButton.addEventListener("click", startNew);
}
