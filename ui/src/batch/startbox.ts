// The file types (copies of the Converter's), the start button with its note, and starting the batch.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import {
  buildOptions, fileTypes, followJob, onFileTypesChange, setFileTypes, setStripped, showYourFiles, stripStartValue, strippedOn,
} from "../converter/shared";
import { el, replace } from "../dom";
import { jobFollowing } from "../job";
import { getSetting } from "../settings";
import { toMake } from "./files";
import { fixedNote, startLabel, startNote, typeNames } from "./notes";
import { startBody } from "./request";
import { batch, boards, chosen, draw, onDraw } from "./state";

/** Whether the full-length files are made: the box is on and the venue has definitions. */
export function fullOn(): boolean {
  return getSetting("batchFull", true) && batch.full.defs.length > 0;
}

function typeBoxes(): HTMLElement {
  const boxes = Object.entries(typeNames).map(([type, label]) => {
    const box = el("input", { type: "checkbox", value: type });
    return { type, box, label: el("label", {}, box, " ", label) };
  });
  const stripped = el("input", { type: "checkbox" });
  const sync = () => {
    const on = fileTypes();
    for (const b of boxes) b.box.checked = on.includes(b.type);
    stripped.checked = strippedOn();
  };
  for (const b of boxes) {
    b.box.addEventListener("change", () => setFileTypes(boxes.filter((o) => o.box.checked).map((o) => o.type)));
  }
  stripped.addEventListener("change", () => setStripped(stripped.checked));
  // Changes on either side, these boxes' own included, come back through here.
  onFileTypesChange(draw);
  onDraw(sync);
  return el("div", { class: "batch-types" },
    el("span", { class: "batch-label", text: "File types" }), ...boxes.map((b) => b.label),
    el("label", {}, stripped, " Also save each ribbon as a ", el("b", { text: "1920 × 1080 stripped" }),
      " video: cut into 1920 px rows, stacked from the top left"));
}

async function start(button: HTMLButtonElement): Promise<void> {
  showBanner("");
  button.disabled = true;
  try {
    const body = startBody(batch.files, boards(), {
      folder: chosen()?.folder ?? "",
      options: buildOptions(),
      stripped: strippedOn(),
      stripStart: stripStartValue(),
      fullLength: fullOn(),
    });
    await apiCall("batch/start", body);
    followJob();
    showYourFiles();
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err));
  }
  draw();
}

export function startBox(): HTMLElement {
  const button = el("button", { type: "button", class: "primary" });
  button.addEventListener("click", () => void start(button));
  const note = el("p", { class: "batch-note" });
  onDraw(() => {
    const sets = fullOn() ? batch.full.sets.length : 0;
    replace(button, startLabel(batch.files, sets));
    button.disabled = toMake(batch.files).length === 0 || jobFollowing();
    note.textContent = startNote(batch.files, boards(), fileTypes(), jobFollowing());
  });
  return el("div", { class: "batch-start" },
    typeBoxes(),
    el("div", { class: "batch-go" }, button, note),
    el("p", { class: "hint", text: fixedNote }));
}
