// Card 4 "Preview": the boards for the job drawn on 1920 × 1080 frames by the program, at a
// moment of the video chosen with the slider, with its pages, saving and the preview-video box.

import { apiCall, tokenUrl } from "../api";
import { busyButton, showBanner } from "../banner";
import { el, replace } from "../dom";
import { fileManager } from "../env";
import { jobScreens } from "../picker/card";
import { setSetting } from "../settings";
import { optionsFrom } from "./options";
import { PreviewQueue } from "./previewqueue";
import { conv } from "./settings";
import { source } from "./source";

const view = { id: 0, pages: 0, page: 0, duration: 30 };

const message = el("div", { class: "hint", id: "previewMessage" });
const image = el("img", { class: "preview-image", id: "previewImage", alt: "Preview", hidden: true });
const prev = el("button", { type: "button", text: "‹" });
const next = el("button", { type: "button", text: "›" });
const frameText = el("span", { class: "hint" });
const pager = el("div", { class: "row", hidden: true }, prev, frameText, next);
const slider = el("input", { type: "range", id: "previewAt", min: 0, max: 30, step: 0.1, value: 0 });
const sliderText = el("span", { class: "hint", text: "0.0 s" });
const note = el("div", { class: "hint", id: "previewNote" });
const save = el("button", { type: "button", id: "savePreview", text: "Save picture", disabled: true });
const videoBox = el("input", { type: "checkbox", id: "previewVideo" });

const listeners: (() => void)[] = [];

/** Calls fn when the preview-video box changes (the Create text follows). */
export function onPreviewVideoChange(fn: () => void): void {
  listeners.push(fn);
}

/** Returns the request the preview sends, or null (with the card's empty text shown) when there is nothing to show. */
function request(): string | null {
  const { screens } = jobScreens();
  const cur = source.current;
  const empty = !cur ? "Choose a video and tick some screens to see the preview." : screens.length === 0 ? "Tick some screens to see the preview." : "";
  if (empty) {
    message.textContent = empty;
    showImage(false);
    note.textContent = "";
    return null;
  }
  return JSON.stringify({ path: cur!.info.path, outDir: conv.outDir, screens, options: optionsFrom(conv, source), at: Number(slider.value) });
}

function showImage(on: boolean): void {
  image.hidden = !on;
  save.disabled = !on;
  pager.hidden = !on || view.pages < 2;
}

async function send(text: string): Promise<void> {
  message.textContent = "Updating…";
  try {
    const answer = await apiCall("preview", JSON.parse(text));
    view.id = Number(answer.id) || 0;
    view.pages = Number(answer.pages) || 0;
    if (view.page >= view.pages) view.page = 0;
    view.duration = Math.max(0.1, Math.round((Number(answer.duration) || 0) * 10) / 10);
    slider.max = String(view.duration);
    sliderText.textContent = `${Number(slider.value).toFixed(1)} s`;
    const items: { scale?: number }[] = Array.isArray(answer.items) ? answer.items : [];
    note.textContent = "Long ribbons are cut into 1920 px rows, with a small whole-ribbon strip above them."
      + (view.pages > 1 ? ` The ribbons need ${view.pages} frames, so use the arrows to see each one.` : "")
      + (items.some((i) => typeof i.scale === "number" && i.scale < 1) ? " A ribbon too tall to fit at full size is shown smaller." : "");
    message.textContent = "";
    drawPage();
  } catch (err) {
    message.textContent = "Couldn’t make the preview: " + (err instanceof Error ? err.message : String(err));
    showImage(false);
    throw err;
  }
}

function fail(err: unknown): void {
  showBanner(err instanceof Error ? err.message : String(err));
}

const queue = new PreviewQueue(request, send);

/** Asks for a preview refresh 450 ms from now (the screens card, the settings or the folder changed). */
export function refreshPreview(): void {
  queue.ask(450);
}

function pageUrl(): string {
  return tokenUrl("preview/image", { id: view.id, page: view.page });
}

function drawPage(): void {
  image.src = pageUrl();
  frameText.textContent = `Frame ${view.page + 1} of ${view.pages}`;
  prev.disabled = view.page <= 0;
  next.disabled = view.page >= view.pages - 1;
  showImage(true);
}

function turn(by: number): void {
  const page = view.page + by;
  if (page < 0 || page >= view.pages) return;
  view.page = page;
  drawPage();
}

export function previewCard(): HTMLElement {
  prev.addEventListener("click", () => turn(-1));
  next.addEventListener("click", () => turn(1));
  image.addEventListener("click", () => window.open(pageUrl(), "_blank"));
  slider.addEventListener("input", () => {
    sliderText.textContent = `${Number(slider.value).toFixed(1)} s`;
    queue.ask(250);
  });
  save.addEventListener("click", () => void busyButton(save, "Saving…", async () => {
    const answer = await apiCall("preview/save", { id: view.id, page: view.page });
    const path = String(answer?.path ?? "");
    const name = path.split(/[\\/]/).pop() ?? path;
    replace(note, conv.outDir ? `Saved ${name} in the save folder. ` : `Saved ${name} next to the video. `,
      el("button", { type: "button", text: `Show in ${fileManager}`, onclick: () => void apiCall("reveal", { path }).catch(fail) }));
  }));
  videoBox.checked = conv.previewVideo;
  videoBox.addEventListener("change", () => {
    conv.previewVideo = videoBox.checked;
    setSetting("previewVideo", conv.previewVideo);
    for (const fn of listeners) fn();
  });
  request();
  return el("section", { class: "card", id: "previewCard" },
    el("div", { class: "card-head" }, el("div", {},
      el("h2", {}, el("span", { class: "step", text: "4" }), " Preview"),
      el("span", { class: "hint", text: "How the ticked screens will look, at true pixel size on a 1920 × 1080 frame." }))),
    message, image, pager,
    el("div", { class: "row" }, slider, sliderText),
    note,
    el("div", { class: "row" }, save),
    el("label", {}, videoBox, "Also make a 1920 × 1080 preview video with the files, ready to send for sign-off"));
}
