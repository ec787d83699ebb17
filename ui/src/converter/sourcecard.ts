// Card 1 "Video": loading the source, what the program found in it, the content choice, the
// level box, the spec box and the folder to save in.

import { apiCall, tokenUrl } from "../api";
import { busyButton, showBanner } from "../banner";
import { el, replace } from "../dom";
import { jobScreens } from "../picker/card";
import { job } from "../picker/job";
import { setSetting } from "../settings";
import { syncJob, setThumb, sourceFacts } from "./jobsync";
import { conv } from "./settings";
import { jobContent, levelOff, loadSource, onSourceLoaded, source, type ProbeAnswer } from "./source";
import { autoLabel, contentNote, facts, levelHead, levelText } from "./sourcetexts";
import { someNames, specHead, specItems } from "./venuechecks";

const pathField = el("input", { type: "text", id: "videoPath", class: "grow", placeholder: "…or paste the full path to a video file" });
const chooseBtn = el("button", { type: "button", id: "chooseVideo", class: "primary", text: "Choose video…" });
const loadBtn = el("button", { type: "button", id: "loadVideo", text: "Load" });
const hint = el("span", { class: "hint" });
const found = el("div", { class: "source-found", hidden: true });
const content = el("div", { class: "source-content", hidden: true });
const contentText = el("div", { class: "hint" });
const level = el("div", { class: "source-level", hidden: true });
const levelBox = el("input", { type: "checkbox", id: "levelBox" });
const specBox = el("div", { class: "spec-box", id: "specBox", hidden: true });
const folderLine = el("div", { class: "source-folder" });

const listeners: (() => void)[] = [];

/** Calls fn when the output folder changes (the preview follows). */
export function onFolderChange(fn: () => void): void {
  listeners.push(fn);
}

function take(answer: ProbeAnswer): void {
  if (answer?.cancelled) return;
  loadSource(answer);
}

async function probe(): Promise<void> {
  await busyButton(loadBtn, "Loading…", async () => take(await apiCall("probe", { path: pathField.value })));
}

export function sourceCard(): HTMLElement {
  chooseBtn.addEventListener("click", () => void busyButton(chooseBtn, "Waiting for a file…", async () => take(await apiCall("pick"))));
  loadBtn.addEventListener("click", () => void probe());
  pathField.addEventListener("keydown", (e) => {
    if (e.key === "Enter") void probe();
  });
  levelBox.addEventListener("change", () => {
    source.levelBox = levelBox.checked;
    syncJob();
  });
  onSourceLoaded(drawSource);
  drawFolder();
  return el("section", { class: "card", id: "videoCard" },
    el("div", { class: "card-head" }, el("div", {}, el("h2", {}, el("span", { class: "step", text: "1" }), " Video"), hint)),
    el("div", { class: "row" }, chooseBtn, pathField, loadBtn),
    found, content, level, specBox, folderLine);
}

function contentChoices(): HTMLElement {
  const s = source.current?.scroll ?? null;
  const choices: [string, string][] = [["auto", autoLabel(s)], ["scrolling", "Scrolling"], ["static", "Not scrolling"]];
  return el("div", { class: "choices" }, el("span", { class: "label", text: "Content" }), ...choices.map(([value, text]) => {
    const radio = el("input", { type: "radio", name: "convertContent", value });
    radio.checked = source.contentChoice === value;
    radio.addEventListener("change", () => {
      source.contentChoice = value;
      drawContentNote();
      syncJob();
    });
    return el("label", {}, radio, text);
  }));
}

function drawContentNote(): void {
  contentText.textContent = contentNote(source.current?.scroll ?? null, jobContent());
}

function drawSource(): void {
  const cur = source.current;
  if (!cur) return;
  const v = cur.info;
  pathField.value = v.path;
  showBanner("");
  const img = el("img", { class: "thumb", alt: "", src: tokenUrl("thumb", { path: v.path, at: (v.duration * 0.75).toFixed(2) }) });
  if (v.width > 6 * v.height) img.classList.add("wide");
  setThumb(null);
  img.addEventListener("load", () => {
    if (source.current === cur) {
      setThumb(img);
      syncJob();
    }
  });
  const shownFacts: ReturnType<typeof facts> = [...facts(v, cur.scroll, cur.level), ...cur.madeFacts.map((text) => ({ text }))];
  replace(found, img, el("div", {},
    el("b", { class: "source-name", text: v.name }),
    el("div", { class: "facts" }, ...shownFacts.map((f) =>
      el("span", { class: f.kind ? `fact ${f.kind}` : "fact", title: f.title, text: f.text })))));
  found.hidden = false;
  replace(content, contentChoices(), contentText);
  content.hidden = false;
  drawContentNote();
  levelBox.checked = source.levelBox;
  if (levelOff(cur) && cur.level) {
    replace(level, el("b", { text: levelHead(cur.level) }), el("p", { text: levelText(cur.level) }),
      el("label", {}, levelBox, el("b", { text: "Line up the repeated logos" }),
        " when making the files (each one is moved onto the same rows as the first)"));
    level.hidden = false;
  } else level.hidden = true;
  syncJob();
}

/** Redraws the spec box for the boards for the job. */
export function drawSpecBox(): void {
  const boards = jobScreens().screens;
  if (!source.current || boards.length === 0) {
    specBox.hidden = true;
    return;
  }
  const items = specItems(boards, job, sourceFacts());
  replace(specBox, el("b", { class: items.some((i) => i.warning) ? "warn" : "ok", text: specHead(items) }),
    ...items.map((i) => el("div", { class: i.warning ? "spec-line warn" : "spec-line" },
      el("span", { text: (i.warning ? "⚠ " : "") + i.text }), " ", el("span", { class: "hint", text: `(${someNames(i.boards)})` }))));
  specBox.hidden = false;
}

/** Returns the number of warnings the spec box shows. */
export function specWarnings(): number {
  if (!source.current) return 0;
  return specItems(jobScreens().screens, job, sourceFacts()).filter((i) => i.warning).length;
}

function setFolder(path: string): void {
  conv.outDir = path;
  setSetting("outDir", path);
  drawFolder();
  for (const fn of listeners) fn();
}

function drawFolder(): void {
  const set = conv.outDir !== "";
  hint.textContent = set ? "The new files are saved in the folder below." : "The new files are saved in the same folder.";
  const choose = el("button", { type: "button", id: "chooseFolder", text: set ? "Change folder…" : "Choose folder…" });
  choose.addEventListener("click", () => void busyButton(choose, "Waiting for a folder…", async () => {
    const answer = await apiCall("pick-folder");
    if (!answer?.cancelled) setFolder(String(answer?.path ?? ""));
  }));
  replace(folderLine, el("span", { class: "label", text: "Save files to" }),
    el("span", { class: "folder", text: set ? conv.outDir : "The video’s own folder" }), choose,
    set && el("button", { type: "button", text: "Use the video’s folder", onclick: () => setFolder("") }));
}
