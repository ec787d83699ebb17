// The "Custom sizes" tab: three slots of the user's own sizes, and saving one to My screens.

import { apiCall } from "../api";
import { el, replace, scrollIntoViewClear } from "../dom";
import { lastFeed } from "../feed";
import { checkLabel } from "./boardeditor";
import { atLeast, fileOptions, label, numberField, rateOptions, selectField, smallButton, textField } from "./fields";
import { job } from "./job";
import { tagsLine } from "./resolve";
import { isSlot, label as boardLabel, usable, type Screen } from "./screen";
import { picker, saveList } from "./state";

/** Returns the tab's text and one card per slot. */
export function customView(list: Screen[]): HTMLElement {
  const slots = list.filter(isSlot).sort((a, b) => (a.slot ?? 0) - (b.slot ?? 0));
  return el("div", {},
    el("p", { class: "hint" },
      "Up to three sizes of your own, made at the same time as the venues you tick. Leave frame rate or length on “Setting” to use the settings below. Save one to ",
      el("b", { text: "My screens" }), " to keep it in your list."),
    ...slots.map(slotCard));
}

function slotTags(s: Screen): string {
  return usable(s) ? `${s.w} × ${s.h} · ${tagsLine(s, job)}` : "Enter a width and height to make this size.";
}

function slotCard(s: Screen): HTMLElement {
  const i = (s.slot ?? 1) - 1;
  const tags = el("div", { class: "hint" });
  const message = el("div", { class: "picker-msg" });
  const form = el("div", { class: "picker-form", hidden: true });
  const tick = checkLabel(`Custom size ${s.slot}`, s.on, (on) => edit(() => { s.on = on; }));
  const refresh = () => {
    tick.querySelector("input")!.checked = s.on;
    tags.textContent = slotTags(s);
    message.textContent = picker.slotMessages[i];
  };
  // Edits update the record and the card in place, so the fields keep the cursor.
  const edit = (apply: () => void) => {
    const was = usable(s);
    apply();
    if (!was && usable(s)) s.on = true;
    picker.slotMessages[i] = "";
    refresh();
    saveList("edit");
  };
  const optional = <K extends "fps" | "len" | "file" | "tc">(key: K, v: Screen[K] | "" | 0 | false) => {
    if (v === "" || v === 0 || v === false) delete s[key];
    else s[key] = v as Screen[K];
  };
  const card = el("div", { class: "picker-item" },
    tick,
    el("div", { class: "picker-editrow" },
      label("Name (optional)"), textField(s.screen, {}, (v) => edit(() => { s.screen = v.trim(); }), "input"),
      label("Width (px)"), numberField(s.w || undefined, { min: 16, step: 2 }, (v) => edit(() => { s.w = atLeast(v, 0, 0); }), "input"),
      label("Height (px)"), numberField(s.h || undefined, { min: 16, step: 2 }, (v) => edit(() => { s.h = atLeast(v, 0, 0); }), "input"),
      label("Frame rate"), selectField(s.fps ? String(s.fps) : "", rateOptions("Setting", s.fps), (v) => edit(() => optional("fps", Number(v) || 0))),
      label("Length (s)"), numberField(s.len, { min: 0, step: "any", placeholder: "Setting" }, (v) => edit(() => optional("len", Math.max(0, Number(v) || 0))), "input"),
      label("File type"), selectField(s.file ?? "", [["", "Setting"], ...fileOptions], (v) => edit(() => optional("file", v))),
      checkLabel("Timecode", !!s.tc, (on) => edit(() => optional("tc", on)))),
    tags,
    el("div", {},
      smallButton("Save to My screens…", () => {
        if (!usable(s)) {
          picker.slotMessages[i] = "Enter a width and height first.";
          refresh();
          return;
        }
        replace(form, ...saveForm(s, i, () => { form.hidden = true; }));
        form.hidden = false;
        scrollIntoViewClear(form);
      }),
      smallButton("Clear", () => {
        for (const key of Object.keys(s) as (keyof Screen)[]) delete s[key];
        Object.assign(s, { slot: i + 1, venue: "", screen: "", w: 0, h: 0, on: false });
        saveList();
      })),
    form, message);
  refresh();
  return card;
}

function saveForm(slot: Screen, i: number, close: () => void): Node[] {
  const venue = el("input", { type: "text", placeholder: "Venue or client" });
  const name = el("input", { type: "text", placeholder: "Screen name" });
  name.value = slot.screen;
  const send = el("input", { type: "checkbox" });
  // A build without online services can't send: the box says so instead of failing each save.
  const off = String(lastFeed()?.servicesOff ?? "");
  send.checked = !off;
  send.disabled = !!off;
  const noteField = el("input", { type: "text", placeholder: "A note for us (optional)" });
  const save = async () => {
    const v = venue.value.trim();
    const n = name.value.trim();
    if (!v && !n) {
      venue.focus();
      return;
    }
    const board: Screen = { league: "My screens", venue: v, screen: n, w: slot.w, h: slot.h, on: true };
    for (const key of ["fps", "len", "file", "tc", "gaps"] as const) if (slot[key]) (board as any)[key] = slot[key];
    const list = picker.list;
    let at = -1;
    list.forEach((s, k) => { if (!isSlot(s)) at = k; });
    list.splice(at + 1, 0, board);
    for (const key of Object.keys(slot) as (keyof Screen)[]) delete slot[key];
    Object.assign(slot, { slot: i + 1, venue: "", screen: "", w: 0, h: 0, on: false });
    let text = `Saved ${boardLabel(board)} to My screens, ticked.`;
    close();
    if (send.checked) {
      try {
        await apiCall("suggest", { screen: board, note: noteField.value.trim() });
        text += " Sent to us to consider for everyone’s list.";
      } catch (err) {
        text += ` Couldn’t send it to us: ${err instanceof Error ? err.message : String(err)}`;
      }
    }
    picker.slotMessages[i] = text;
    saveList();
  };
  return [
    el("div", { class: "picker-editrow" }, venue, name),
    el("label", { title: off }, send, "Also send this size to us to consider for everyone’s list", off && el("span", { class: "hint", text: ` (${off})` })),
    noteField,
    el("div", {}, smallButton("Save", () => void save()), smallButton("Cancel", close)),
  ];
}
