// Edit mode: one editor per venue board, and the buttons under the list.

import { el } from "../dom";
import { cabsEditor } from "./cabseditor";
import { atLeast, fileOptions, label, numberField, rateOptions, selectField, smallButton, textField } from "./fields";
import { isSlot, type Screen } from "./screen";
import { picker, restoreDefaults, saveList, saveMyDefault } from "./state";
import { zonesEditor } from "./zoneseditor";

type Optional = "league" | "fps" | "len" | "file" | "content" | "tc" | "name";

// Sets an optional member, removing it when empty.
function setOptional<K extends Optional>(s: Screen, key: K, value: Screen[K] | "" | 0 | false | undefined): void {
  if (value === "" || value === 0 || value === false || value === undefined) delete s[key];
  else s[key] = value as Screen[K];
}

function datalist(id: string, values: string[]): HTMLDataListElement {
  return el("datalist", { id }, ...[...new Set(values)].filter((v) => v).map((v) => el("option", { value: v })));
}

/** Returns the editor of one venue board of the list. */
export function boardEditor(s: Screen, list: Screen[]): HTMLElement {
  const save = () => saveList("edit");
  const zones = zonesEditor(s, save);
  const cabs = cabsEditor(s, save);
  const box = el("div", { class: "picker-editor" });
  // The zones and cabinets editors read the board's size in their texts.
  const size = (key: "w" | "h") => numberField(s[key], { min: 16, step: 2 }, (v) => {
    s[key] = atLeast(v, 16);
    zones.redraw();
    cabs.redraw();
    save();
    return s[key];
  });
  const leagues = list.filter((b) => !isSlot(b) && b.league && b.league !== "Other").map((b) => b.league!);
  const venues = list.filter((b) => !isSlot(b)).map((b) => b.venue);
  box.append(
    el("div", { class: "picker-editrow" },
      textField(s.league, { placeholder: "League", list: "pickerLeagues" }, (v) => { setOptional(s, "league", v.trim()); save(); }),
      textField(s.venue, { placeholder: "Venue", list: "pickerVenues" }, (v) => { s.venue = v.trim(); save(); }),
      textField(s.screen, { placeholder: "Screen, e.g. Field", class: "picker-boardname" }, (v) => { s.screen = v.trim(); save(); }),
      size("w"), label("×"), size("h"),
      smallButton("Remove", () => {
        list.splice(list.indexOf(s), 1);
        saveList();
      })),
    el("div", { class: "picker-editrow" },
      selectField(s.fps ? String(s.fps) : "", rateOptions("Rate: setting", s.fps), (v) => { setOptional(s, "fps", Number(v) || 0); save(); }),
      label("Length"), numberField(s.len, { min: 0, step: "any", placeholder: "setting" }, (v) => { setOptional(s, "len", Math.max(0, Number(v) || 0)); save(); }),
      selectField(s.file ?? "", [["", "File: setting"], ...fileOptions], (v) => { setOptional(s, "file", v); save(); }),
      selectField(s.content ?? "", [["", "Any video"], ["scrolling", "Scrolling videos only"], ["static", "Non-scrolling only"]],
        (v) => { setOptional(s, "content", v); save(); }),
      checkLabel("Timecode", !!s.tc, (on) => { setOptional(s, "tc", on); save(); }),
      label("Name ends"), textField(s.name, { placeholder: "e.g. TL-1" }, (v) => { setOptional(s, "name", v.trim()); save(); })),
    zones, cabs,
    datalist("pickerLeagues", leagues), datalist("pickerVenues", venues));
  return box;
}

export function checkLabel(text: string, checked: boolean, onchange: (on: boolean) => void): HTMLLabelElement {
  const box = el("input", { type: "checkbox" });
  box.checked = checked;
  box.addEventListener("change", () => onchange(box.checked));
  return el("label", {}, box, text);
}

/** Returns the buttons under the list in edit mode; search is cleared by "+ Add screen". */
export function editFooter(search: HTMLInputElement): HTMLElement {
  return el("div", { class: "picker-editfoot" },
    smallButton("+ Add screen", () => {
      const list = picker.list;
      let at = -1;
      list.forEach((s, i) => { if (!isSlot(s)) at = i; });
      const last = at >= 0 ? list[at] : undefined;
      const board: Screen = { venue: last?.venue ?? "", screen: "", w: 1920, h: 80, on: true };
      if (last?.league) board.league = last.league;
      if (last?.fps) board.fps = last.fps;
      if (last?.len) board.len = last.len;
      if (last?.file) board.file = last.file;
      list.splice(at + 1, 0, board);
      picker.search = search.value = "";
      saveList();
      const names = document.querySelectorAll<HTMLInputElement>("#screensCard .picker-boardname");
      names[list.slice(0, at + 2).filter((s) => !isSlot(s)).length - 1]?.focus();
    }),
    smallButton("Restore default list", () => {
      if (confirm("Replace your screen list with the default list?")) restoreDefaults();
    }),
    picker.myDefault && smallButton("Forget my default screens", () => {
      if (confirm("Forget your default screens? The app goes back to starting with the screens ticked last time.")) saveMyDefault(null);
    }),
    el("span", { class: "hint", text: "Changes save automatically." }));
}
