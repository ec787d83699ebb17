// The loop's and the cue buttons' lists: one row per clip with its name, for cues its colour and
// mode, its file per ribbon, its preparation line and its buttons. A list is built again when its
// clips or the ribbons change, and updated in place otherwise, so typing in it keeps its place.

import { apiCall } from "../api";
import { busyButton, showBanner } from "../banner";
import { el, replace } from "../dom";
import { baseName, cueColour, mergePicked, type PickedClip } from "./clips";
import { desk, edited, go, onShow, onView } from "./desk";
import { canAir } from "./status";
import { prepLine } from "./texts";
import type { PlayClip } from "../routes";

type Kind = "loop" | "cue";

/** Asks "playout/pick" for clips with the program's picker; null when cancelled, problems to the banner. */
export async function pickClips(): Promise<PickedClip[] | null> {
  const answer = await apiCall("playout/pick", {});
  if (answer?.cancelled) return null;
  const problems: string[] = Array.isArray(answer?.problems) ? answer.problems : [];
  if (problems.length) showBanner(problems.join(" "));
  return Array.isArray(answer?.clips) ? answer.clips : [];
}

function filesLine(clip: PlayClip): (Node | string)[] {
  const on = desk.show!.ribbons.filter((r) => !r.off);
  if (on.length === 0) return ["No ribbons ticked"];
  const parts: (Node | string)[] = [];
  on.forEach((r, i) => {
    if (i) parts.push(" · ");
    const file = clip.files[r.name]?.trim();
    parts.push(el("b", { text: r.name }), ": ", file ? baseName(file) : "–");
  });
  return parts;
}

interface Row {
  clip: PlayClip;
  node: HTMLElement;
  name: HTMLInputElement;
  colour?: HTMLInputElement;
  mode?: HTMLSelectElement;
  files: HTMLElement;
  prep: HTMLElement;
  play?: HTMLButtonElement;
}

function move(list: PlayClip[], i: number, by: number): void {
  const j = i + by;
  if (j < 0 || j >= list.length) return;
  [list[i], list[j]] = [list[j], list[i]];
  edited();
}

function buildRow(kind: Kind, list: PlayClip[], clip: PlayClip, i: number): Row {
  const name = el("input", { type: "text", class: "po-name", value: clip.name, "aria-label": "Name" });
  name.addEventListener("input", () => {
    clip.name = name.value;
    edited();
  });
  const number = kind === "loop" ? String(i + 1) : i < 9 ? String(i + 1) : "";
  const row: Row = { clip, node: el("li", { class: "po-item" }), name, files: el("div", { class: "po-files" }), prep: el("div", { class: "po-prep hint" }) };
  const head = el("div", { class: "po-item-head" }, el("span", { class: "po-num", text: number }), name);
  if (kind === "cue") {
    const colour = el("input", { type: "color", value: cueColour(clip, i), "aria-label": "Colour" });
    colour.addEventListener("input", () => {
      clip.colour = colour.value;
      edited();
    });
    const mode = el("select", { "aria-label": "When pressed" },
      el("option", { value: "once", text: "Play once, then the loop" }), el("option", { value: "hold", text: "Keep playing" }));
    mode.value = clip.mode === "hold" ? "hold" : "once";
    mode.addEventListener("change", () => {
      clip.mode = mode.value;
      edited();
    });
    row.colour = colour;
    row.mode = mode;
    head.append(colour, el("label", {}, "When pressed ", mode));
  }
  const buttons = el("div", { class: "po-item-buttons" });
  if (kind === "loop") {
    row.play = el("button", { type: "button", text: "▶ Play now", onclick: () => void go({ kind: "loop", index: list.indexOf(clip) }) });
    buttons.append(row.play);
  }
  const choose = el("button", { type: "button", text: "Choose files…" });
  choose.addEventListener("click", () => void busyButton(choose, "Choosing…", async () => {
    const picked = await pickClips();
    if (!picked || picked.length === 0) return;
    mergePicked(clip, picked);
    edited(true);
  }));
  buttons.append(choose,
    el("button", { type: "button", text: "↑", title: "Move up", onclick: () => move(list, list.indexOf(clip), -1) }),
    el("button", { type: "button", text: "↓", title: "Move down", onclick: () => move(list, list.indexOf(clip), 1) }),
    el("button", { type: "button", text: "Remove", onclick: () => {
      list.splice(list.indexOf(clip), 1);
      edited();
    } }));
  row.node.append(head, row.files, row.prep, buttons);
  return row;
}

/** Returns the list element of the loop or the cues, drawn after every edit and every state. */
export function itemList(kind: Kind): HTMLElement {
  const node = el("ol", { class: "po-items" });
  const empty = kind === "loop" ? "Nothing in the loop yet: add your sponsors’ and the club’s ads." : "No cue buttons yet.";
  let rows: Row[] = [];
  let shape = "";
  const clips = () => (kind === "loop" ? desk.show!.loop : desk.show!.cues);

  const drawView = () => {
    const v = desk.view;
    if (!v) return;
    const airing = canAir(v) && v.now.kind !== "black";
    for (const r of rows) {
      const p = v.prep[r.clip.id];
      r.prep.textContent = prepLine(p);
      r.prep.classList.toggle("po-error", p?.status === "error");
      if (r.play) r.play.disabled = p?.status !== "ready";
      r.node.classList.toggle("po-on-air", airing && v.now.id === r.clip.id);
    }
  };

  const drawShow = () => {
    if (!desk.show) return;
    const list = clips();
    const next = JSON.stringify([list.map((c) => c.id), desk.show.ribbons.map((r) => [r.name, !!r.off])]);
    if (next !== shape || rows.some((r, i) => r.clip !== list[i])) {
      shape = next;
      rows = list.map((c, i) => buildRow(kind, list, c, i));
      if (rows.length) replace(node, ...rows.map((r) => r.node));
      else replace(node, el("li", { class: "po-empty hint", text: empty }));
    }
    rows.forEach((r, i) => {
      if (document.activeElement !== r.name) r.name.value = r.clip.name;
      if (r.colour && document.activeElement !== r.colour) r.colour.value = cueColour(r.clip, i);
      if (r.mode) r.mode.value = r.clip.mode === "hold" ? "hold" : "once";
      replace(r.files, ...filesLine(r.clip));
    });
    drawView();
  };

  onShow(drawShow);
  onView(drawView);
  return node;
}
