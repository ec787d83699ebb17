// Adding files to the batch and the list of them: one row per file with its box, facts and verdict.

import { busyButton } from "../banner";
import { el, replace } from "../dom";
import type { Screen } from "../picker/screen";
import { factsLine, isBad, setMake, setTicked, verdict, type ListedFile } from "./files";
import { addFrom, batch, boards, draw, onDraw, removeFile } from "./state";

function verdictBlock(f: ListedFile, list: Screen[]): HTMLElement {
  const v = verdict(f, list);
  switch (v.kind) {
    case "error":
      return el("div", { class: "batch-bad", text: v.text });
    case "meets":
      return el("div", { class: "batch-ok", text: v.text });
    case "problems":
      return el("div", { class: "batch-warn" },
        el("b", { text: v.head }),
        el("ul", {}, ...v.problems.map((p) => el("li", { text: p }))),
        el("div", { text: v.tail }));
    case "foreign": {
      const boxes = v.choices.map((c) => {
        const box = el("input", { type: "checkbox", checked: c.on });
        box.addEventListener("change", () => {
          const on = v.choices.filter((o) => (o.pos === c.pos ? box.checked : o.on)).map((o) => o.pos);
          setMake(f, on, list);
          draw();
        });
        return el("label", { class: "batch-make" }, box, " ", c.label);
      });
      return el("div", { class: f.make.length ? "batch-converted" : "batch-bad" },
        el("div", { text: v.text }),
        boxes.length ? el("div", { class: "batch-makefor" }, el("b", { text: "Make it for" }), ...boxes) : null,
        el("div", { class: "hint", text: v.note }));
    }
  }
}

function fileRow(f: ListedFile, list: Screen[]): HTMLElement {
  const box = el("input", { type: "checkbox", checked: f.ticked, disabled: isBad(f), "aria-label": f.name });
  box.addEventListener("change", () => {
    setTicked(f, box.checked);
    draw();
  });
  return el("div", { class: "batch-file" + (f.ticked ? "" : " off") },
    box,
    el("div", { class: "batch-file-body" },
      el("div", { class: "batch-file-name", text: f.name }),
      f.error ? null : el("div", { class: "hint", text: factsLine(f, list) }),
      verdictBlock(f, list)),
    el("button", { type: "button", text: "Remove", onclick: () => removeFile(f) }));
}

export function fileList(): HTMLElement {
  const pick = el("button", { type: "button", text: "Add videos…" });
  pick.addEventListener("click", () => busyButton(pick, "Choosing…", () => addFrom("batch/pick")));

  const paths = el("textarea", { class: "batch-paths", rows: 1, placeholder: "…or paste the full path to a video file" });
  const add = el("button", { type: "button", text: "Add" });
  const addPaths = () => busyButton(add, "Adding…", async () => {
    const lines = paths.value.split(/\r?\n/).map((l) => l.trim()).filter((l) => l);
    if (!lines.length) return;
    await addFrom("batch/check", { paths: lines });
    paths.value = "";
  });
  add.addEventListener("click", addPaths);
  paths.addEventListener("keydown", (e) => {
    if (e.key === "Enter" && !e.shiftKey) {
      e.preventDefault();
      if (!add.disabled) void addPaths();
    }
  });

  const clear = el("button", { type: "button", text: "Clear the list", onclick: () => removeFile(null) });
  const rows = el("div", { class: "batch-files" });
  onDraw(() => {
    clear.hidden = batch.files.length === 0;
    const list = boards();
    replace(rows, ...batch.files.map((f) => fileRow(f, list)));
  });
  return el("div", {},
    el("div", { class: "batch-add" }, pick, paths, add, clear),
    rows);
}
