// The action bar at the foot of the window: the summary of what "Create videos" will make and
// the start, or, while a job is followed, its overall progress.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import { byId, el, replace } from "../dom";
import { jobFollowing, setJobTitle } from "../job";
import { jobScreens } from "../picker/card";
import { job } from "../picker/job";
import { fullKey, missingWarning, canMake } from "../picker/fulllength";
import { picker } from "../picker/state";
import { followJob } from "./jobpoll";
import { optionsFrom } from "./options";
import { current, overallFraction, percentOf, progressTitle, stepLine, timeLine, type JobState } from "./progress";
import { conv, stripStartValue } from "./settings";
import { source } from "./source";
import { specWarnings } from "./sourcecard";
import { createText, mainLine, outputCount, secondLine } from "./summary";
import { showYourFiles } from "./yourfiles";

const main = el("div", { class: "summary-main", id: "summaryMain" });
const second = el("div", { class: "hint", id: "summarySecond" });
const create = el("button", { type: "button", class: "primary convert-only", id: "createVideos", text: "Create videos" });
const summary = el("div", { class: "summary" }, el("div", { class: "grow" }, main, second), create);

const title = el("div", { class: "progress-title", id: "progressTitle" });
const percent = el("span", { class: "progress-percent", id: "progressPercent" });
const fill = el("div", {});
const step = el("div", { class: "hint", id: "progressStep" });
const time = el("div", { class: "hint", id: "progressTime" });
const cancel = el("button", { type: "button", text: "Cancel", onclick: () => apiCall("cancel").catch(fail) });
const progress = el("div", { class: "progress", hidden: true },
  el("div", { class: "grow" }, el("div", { class: "row" }, title, percent), el("div", { class: "bar" }, fill), step, time), cancel);

function fail(err: unknown): void {
  showBanner(err instanceof Error ? err.message : String(err));
}

// The missing-tile warning of the first ticked full length that is made for this video but lacks tiles.
function missingTiles(): string {
  for (const [venue, defs] of Object.entries(picker.fullLengths)) {
    for (const f of defs) {
      if (!picker.ticked[fullKey(venue, f.name)] || !canMake(f, picker.list, venue, job)) continue;
      const w = missingWarning(f, picker.list, venue, job);
      if (w) return w;
    }
  }
  return "";
}

/** Redraws the summary and the Create button. */
export function drawSummary(): void {
  const { screens, fullLengths } = jobScreens();
  const outputs = outputCount(screens, job, fullLengths.length);
  const facts = {
    following: jobFollowing(), hasSource: source.current !== null, boards: screens, fullLengths: fullLengths.length,
    outputs, missing: missingTiles(), warnings: specWarnings(),
  };
  main.textContent = mainLine(facts);
  second.textContent = secondLine(facts);
  create.textContent = createText(screens.length, outputs, conv.previewVideo);
  create.disabled = !source.current || screens.length === 0 || jobFollowing();
}

/** Draws a status answer: the progress while running, else the summary again; null (a poll starting) redraws the summary. */
export function drawProgress(state: JobState | null): void {
  const running = state !== null && state.running && jobFollowing();
  progress.hidden = !running;
  summary.hidden = running;
  if (!running) {
    if (!jobFollowing()) setJobTitle(null);
    drawSummary();
    return;
  }
  const outs = state.outputs ?? [];
  const f = overallFraction(outs);
  const p = percentOf(f);
  title.textContent = progressTitle(outs);
  percent.textContent = `${p}%`;
  fill.style.width = `${(f * 100).toFixed(1)}%`;
  step.textContent = stepLine(current(outs)?.o ?? null);
  time.textContent = state.started && state.now ? timeLine(state.now - state.started, f) : "";
  setJobTitle(p);
}

async function start(): Promise<void> {
  const cur = source.current;
  if (!cur) return;
  showBanner("");
  const { screens, fullLengths } = jobScreens();
  create.disabled = true;
  try {
    await apiCall("start", {
      path: cur.info.path, outDir: conv.outDir, screens, options: optionsFrom(conv, source),
      previewVideo: conv.previewVideo, stripped: conv.stripped, stripStart: stripStartValue(), fullLengths,
    });
    followJob();
    showYourFiles();
  } catch (err) {
    fail(err);
  } finally {
    drawSummary();
  }
}

/** Fills the footer's action bar. */
export function wireActionBar(): void {
  create.addEventListener("click", () => void start());
  replace(byId("actionbar"), summary, progress);
  drawSummary();
}
