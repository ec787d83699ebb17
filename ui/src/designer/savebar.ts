// Where builds go: "Save to" (kept in the settings, the server's default as its placeholder)
// and "Files to make", which are the converter's own file types.

import { apiCall } from "../api";
import { fileTypes, onFileTypesChange, setFileTypes, setStripped, strippedOn } from "../converter/shared";
import { el } from "../dom";
import { getSetting, setSetting } from "../settings";

const folderKey = "designFolder";
const folder = el("input", { type: "text", id: "dFolder", class: "grow" });
const types: [value: string, label: string][] = [["mp4", "MP4"], ["mov", "MOV"], ["hap", "HAP"], ["prores", "ProRes"]];
const ticks = types.map(([value]) => el("input", { type: "checkbox", value, id: `dType-${value}` }));
const stripped = el("input", { type: "checkbox", id: "dStripped" });

/** The folder builds go to; "" is the server's default. */
export function buildFolder(): string {
  return folder.value.trim();
}

function showTypes(): void {
  const on = fileTypes();
  ticks.forEach((t) => { t.checked = on.includes(t.value); });
  stripped.checked = strippedOn();
}

export function saveBar(): HTMLElement[] {
  folder.value = getSetting(folderKey, "");
  folder.addEventListener("input", () => setSetting(folderKey, folder.value.trim()));
  void apiCall("design/info").then((info) => {
    folder.placeholder = info.folder ?? "";
    if (folder.value.trim() === "" && info.folder) folder.value = info.folder;
  }, () => {});
  for (const t of ticks) t.addEventListener("change", () => setFileTypes(ticks.filter((x) => x.checked).map((x) => x.value)));
  stripped.addEventListener("change", () => setStripped(stripped.checked));
  onFileTypesChange(showTypes);
  showTypes();
  return [
    el("label", { class: "d-field d-wide" }, "Save to", folder),
    el("div", { class: "d-field" }, el("span", { text: "Files to make" }),
      ...types.map(([, label], i) => el("label", { class: "d-tick" }, ticks[i], label)),
      el("label", { class: "d-tick" }, stripped, "1920 × 1080 stripped too")),
    el("div", { class: "hint", text: "Same as the converter’s File type, so they carry over." }),
  ];
}
