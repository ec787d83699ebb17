// Card 5 "Your files": follows a job and lists what it made, with Show, Send for approval and Cancel.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import { dialogs } from "../dialogs";
import { byId, el, replace, scrollIntoViewClear } from "../dom";
import { fileManager } from "../env";
import { approvalEntries } from "./approvalfiles";
import { approvable, fileNames, filesHint, outputLabel, stateText, type JobState, type OutputState } from "./progress";
import { source } from "./source";

let drawn = "";
/** Card 5 is scrolled to once the next status answer has filled it, not while it is still empty. */
let scrollWanted = false;

function host(): HTMLElement {
  return byId("yourFiles");
}

/** Shows card 5 and scrolls it into view once drawn (not at load, where it is only shown). */
export function showYourFiles(scroll = true): void {
  host().hidden = false;
  if (scroll) scrollWanted = true;
}

function scrollWhenDrawn(): void {
  if (!scrollWanted || !host().firstChild) return;
  scrollWanted = false;
  scrollIntoViewClear(host());
}

function fail(err: unknown): void {
  showBanner(err instanceof Error ? err.message : String(err));
}

/** Fills the approvals box with every sendable output of the job. */
function sendJob(job: JobState): void {
  dialogs.sendForApproval(approvalEntries(job), source.current?.info.name ?? "");
}

function row(o: OutputState, job: JobState): HTMLElement {
  const ended = !job.running;
  const pct = o.status === "done" ? 100 : Math.min(100, Math.max(0, (o.progress || 0) * 100));
  const buttons = el("div", { class: "buttons" });
  if (o.status === "done") {
    buttons.append(el("button", { type: "button", text: `Show in ${fileManager}`, onclick: () => apiCall("reveal", { path: o.path }).catch(fail) }));
    if (ended && approvable(o)) {
      buttons.append(el("button", { type: "button", text: "Send for approval", onclick: () => sendJob(job) }));
    }
  }
  return el("div", { class: `file-row ${o.status}` },
    el("div", { class: "file-main" },
      el("b", { text: outputLabel(o) }), " ",
      el("span", { class: "hint", text: `${o.size.w} × ${o.size.h}` + (o.spec ? ` · ${o.spec}` : "") }),
      el("div", { class: "file-names", text: fileNames(o).join("  +  ") }),
      o.note && el("div", { class: "hint", text: o.note }),
      o.error && el("div", { class: "file-error", text: o.error })),
    el("span", { class: "file-state", text: stateText(o) }),
    el("div", { class: "bar" }, el("div", { style: `width:${pct.toFixed(1)}%` })),
    buttons);
}

/** Draws the card from a status answer; an answer with no records leaves it as it is. */
export function drawYourFiles(job: JobState | null): void {
  if (!job?.outputs) return;
  const key = JSON.stringify([job.running, job.outputs, job.started, job.finished]);
  if (key === drawn) return scrollWhenDrawn();
  drawn = key;
  const cancel = job.running && el("button", { type: "button", id: "cancelJob", text: "Cancel", onclick: () => apiCall("cancel").catch(fail) });
  replace(host(), el("section", { class: "card", id: "filesCard" },
    el("div", { class: "card-head" },
      el("div", {}, el("h2", {}, el("span", { class: "step", text: "5" }), " Your files"),
        el("span", { class: "hint", id: "filesHint", text: filesHint(job) })),
      el("div", { class: "buttons" }, cancel)),
    el("div", { class: "file-rows" }, ...job.outputs.map((o) => row(o, job)))));
  scrollWhenDrawn();
}
