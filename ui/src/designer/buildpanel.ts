// The build panel: how the design is built (mode, direction, clip length, speed) and the
// button's text for it.

import { busyButton } from "../banner";
import { el, replace } from "../dom";
import { animatedBuild, fontsLoaded, pictureBuild } from "./build";
import { buildLabel, lengthChoices, shownControls } from "./controls";
import { editor, onRebuild, redraw, touch } from "./editor";
import { namesPanel, refreshNames } from "./namespanel";
import { holdPreview } from "./preview";
import { streams } from "./road";
import { buildFolder, saveBar } from "./savebar";
import { setFromSlider, setLoop, snapMoves, speedSlider, speedText } from "./scroll";
import type { BuildMode, Direction } from "./types";

const mode = el("select", { id: "dBuildAs" });
const dir = el("select", { id: "dDir" },
  el("option", { value: "left", text: "Right to left" }),
  el("option", { value: "right", text: "Left to right" }),
  el("option", { value: "up", text: "Upwards" }),
  el("option", { value: "down", text: "Downwards" }));
const loop = el("select", { id: "dLoop" });
const seamless = el("input", { type: "checkbox", id: "dSeamless" });
const speed = el("input", { type: "range", id: "dSpeed" });
const speedNote = el("div", { id: "dSpeedText", class: "hint" });
const build = el("button", { type: "button", id: "dBuild", class: "primary" });
const stop = el("button", { type: "button", id: "dStop", text: "Stop", hidden: true });
const note = el("div", { id: "dBuildNote", class: "hint" });

const dirRow = el("label", { class: "d-field" }, "Direction", dir);
const loopRow = el("label", { class: "d-field" }, "Clip length", loop);
const seamlessRow = el("label", { class: "d-tick" }, seamless, "Seamless loop: the speed snaps so the clip ends exactly where it started");
const speedRow = el("div", { class: "d-field" }, el("span", { text: "Speed" }), speed, speedNote);

/** Shows the controls the design's build uses, with their values and texts. */
export function refreshBuild(): void {
  const { doc } = editor;
  replace(mode, el("option", { value: "static", text: "Static" }), el("option", { value: "scrolling", text: "Scrolling" }),
    doc.canvas === "tile" && el("option", { value: "names", text: "Names list" }));
  mode.value = doc.mode;
  dir.value = doc.dir;
  replace(loop, ...lengthChoices(doc).map(([v, label]) => el("option", { value: v, text: label })));
  loop.value = String(doc.loop);
  seamless.checked = doc.seamless;
  const s = speedSlider(doc);
  Object.assign(speed, { min: String(s.min), max: String(s.max), step: String(s.step) });
  speed.value = String(s.value);
  speedNote.textContent = speedText(doc);
  const shown = shownControls(doc);
  dirRow.hidden = speedRow.hidden = seamlessRow.hidden = !shown.scroll;
  loopRow.hidden = !shown.length;
  build.textContent = buildLabel(doc);
  refreshNames();
  // The whole-venue and names builds come with their own panels.
  build.disabled = doc.canvas !== "tile" || doc.mode === "names";
}

let stopped = false;

async function runBuild(): Promise<void> {
  const doc = structuredClone(editor.doc);
  await fontsLoaded(doc);
  if (!streams(doc)) {
    await pictureBuild(doc, buildFolder(), Math.min(editor.clock.pausedAt, doc.loop));
    return;
  }
  stopped = false;
  stop.hidden = false;
  holdPreview(true);
  try {
    await animatedBuild(doc, buildFolder(), (n) => { build.textContent = `Building… ${n}%`; }, () => stopped);
  } finally {
    stop.hidden = true;
    holdPreview(false);
    redraw();
  }
}

// These edits take no undo snapshot of their own: the next one includes them.
function changed(): void {
  touch();
  refreshBuild();
  redraw();
}

export function buildPanel(): HTMLElement {
  mode.addEventListener("change", () => {
    editor.doc.mode = mode.value as BuildMode;
    changed();
  });
  dir.addEventListener("change", () => {
    editor.doc.dir = dir.value as Direction;
    snapMoves(editor.doc);
    changed();
  });
  loop.addEventListener("change", () => {
    setLoop(editor.doc, Number(loop.value));
    changed();
  });
  seamless.addEventListener("change", () => {
    editor.doc.seamless = seamless.checked;
    snapMoves(editor.doc);
    changed();
  });
  speed.addEventListener("input", () => {
    setFromSlider(editor.doc, Number(speed.value));
    touch();
    speedNote.textContent = speedText(editor.doc);
    redraw();
  });
  build.addEventListener("click", () => void busyButton(build, "Building…", runBuild));
  stop.addEventListener("click", () => { stopped = true; });
  onRebuild(refreshBuild);
  return el("section", { class: "card d-build" },
    el("h3", { text: "Build" }),
    el("label", { class: "d-field" }, "Build as", mode),
    namesPanel(), dirRow, loopRow, seamlessRow, speedRow, ...saveBar(), el("div", { class: "row" }, build, stop), note);
}
