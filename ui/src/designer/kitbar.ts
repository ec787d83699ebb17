// The brand-kit bar above the stage: the kit choice, its swatches, logos and fonts, "Use on
// this design", and opening a kit file.

import "./kits.css";
import { apiCall } from "../api";
import { showBanner } from "../banner";
import { el, replace } from "../dom";
import { commit, editor } from "./editor";
import { applySwatch, isKitFile, keepKitFonts, kitNamed, kitSwatches, normalizeKit, useKitOnDesign, type BrandKit, type KitLogo } from "./kit";
import { openKitEditor } from "./kiteditor";
import { chooseKit, chosenKit, kits, onKitsChange, readKits } from "./kits";
import { cssFamily } from "./fonts";
import { normalizeLayer } from "./layer";
import { registerKeptFonts } from "./keptfonts";

const choice = el("select", { id: "dKit" });
const edit = el("button", { type: "button", id: "dKitEdit", text: "Edit kit" });
const items = el("div", { class: "d-kit-items", id: "dKitItems" });
const openInput = el("input", { type: "file", accept: ".json,application/json", hidden: true });
const extras: HTMLElement[] = [];

const titles = {
  head: "Headline font: click for the picked text (or every text layer when none is picked)",
  body: "Body font: click for the picked text (or every text layer when none is picked)",
};

function selectedLayer() {
  return editor.doc.layers[editor.selected] ?? null;
}

function addLogo(logo: KitLogo): void {
  const { doc } = editor;
  const H = doc.h;
  const h = Math.round(0.84 * H);
  const w = Math.max(1, Math.round((h * logo.w) / logo.h));
  const right = Math.max(-Infinity, ...doc.layers.filter((l) => l.type === "image").map((l) => l.x + l.w));
  const x = Math.min(Math.max(Math.round(0.2 * H), right + 20), Math.max(0, doc.w - w));
  doc.layers.push(normalizeLayer({ type: "image", name: logo.name, src: logo.src, w, h, x, y: Math.round((H - h) / 2), keep: true }, H));
  editor.selected = doc.layers.length - 1;
  commit(true);
}

function useFont(kit: BrandKit, font: string): void {
  const { doc } = editor;
  const picked = selectedLayer();
  const texts = picked?.type === "text" ? [picked] : doc.layers.filter((l) => l.type === "text");
  if (!texts.length) {
    showBanner("Add some text first, then pick a font.");
    return;
  }
  for (const l of texts) l.font = font;
  keepKitFonts(doc, kit, [font]);
  registerKeptFonts(doc.fonts);
  void document.fonts.load(`40px ${cssFamily(font)}`).catch(() => []);
  commit(true);
}

function fontButton(kit: BrandKit, font: string, title: string): HTMLElement {
  const b = el("button", { type: "button", class: "d-kit-font", text: `Aa ${font}`, title });
  b.style.fontFamily = `${cssFamily(font)}, sans-serif`;
  b.addEventListener("click", () => useFont(kit, font));
  return b;
}

/** Draws the bar for the chosen kit. */
export function drawKitBar(): void {
  const kit = chosenKit();
  replace(choice,
    el("option", { value: "", text: "No brand kit" }),
    ...kits.list.map((k) => el("option", { value: k.name, text: k.name })),
    el("option", { value: "+new", text: "+ New brand kit…" }),
    el("option", { value: "+open", text: "Open a brand kit file…" }));
  choice.value = kit?.name ?? "";
  edit.hidden = !kit;
  if (!kit) {
    replace(items, el("span", { class: "hint", text: "Save a client’s colours, logos and fonts once, then use them in any design and template." }));
    return;
  }
  const swatches = kitSwatches(kit).map(({ label, colour }) => {
    const b = el("button", {
      type: "button", class: "d-swatch",
      title: `${label} ${colour}: click for the picked layer (or the background when none is picked), Shift-click for the background`,
    });
    b.style.background = colour;
    b.addEventListener("click", (e) => {
      applySwatch(editor.doc, e.shiftKey ? null : selectedLayer(), colour);
      commit(true);
    });
    return b;
  });
  const logos = kit.logos.map((logo) => {
    const b = el("button", { type: "button", class: "d-kit-logo", text: `Add ${logo.name}` });
    b.addEventListener("click", () => addLogo(logo));
    return b;
  });
  const fonts = [];
  if (kit.fonts.head) fonts.push(fontButton(kit, kit.fonts.head, titles.head));
  if (kit.fonts.body && kit.fonts.body !== kit.fonts.head) fonts.push(fontButton(kit, kit.fonts.body, titles.body));
  const use = el("button", { type: "button", id: "dKitUse", text: "Use on this design", title: "Background, text colours, fonts and shapes in this kit’s look" });
  use.addEventListener("click", () => {
    useKitOnDesign(editor.doc, kit);
    registerKeptFonts(editor.doc.fonts);
    commit(true);
  });
  replace(items, ...swatches, ...logos, ...fonts, use);
}

async function openKitFile(file: File): Promise<void> {
  try {
    let parsed: unknown;
    try {
      parsed = JSON.parse(await file.text());
    } catch {
      parsed = null;
    }
    if (!isKitFile(parsed)) throw new Error("it isn’t a Lumastrider brand kit");
    const kit = normalizeKit(parsed);
    const same = kitNamed(kits.list, kit.name);
    if (same && !confirm(`There’s already a brand kit called ${kit.name}. Replace it with the one in ${file.name}?`)) return;
    await apiCall("kits/save", { kit: { ...kit }, was: "" });
    await readKits();
    chooseKit(kit.name);
    showBanner("");
  } catch (err) {
    showBanner(`Couldn’t open ${file.name}: ${err instanceof Error ? err.message : String(err)}`);
  }
}

/** The kit bar; extra goes at its end (the templates button). */
export function kitBar(...extra: HTMLElement[]): HTMLElement {
  extras.push(...extra);
  choice.addEventListener("change", () => {
    const v = choice.value;
    if (v === "+new" || v === "+open") {
      choice.value = chosenKit()?.name ?? "";
      if (v === "+new") openKitEditor(null);
      else openInput.click();
      return;
    }
    chooseKit(v);
  });
  edit.addEventListener("click", () => openKitEditor(chosenKit()));
  openInput.addEventListener("change", () => {
    const file = openInput.files?.[0];
    openInput.value = "";
    if (file) void openKitFile(file);
  });
  onKitsChange(drawKitBar);
  drawKitBar();
  void readKits();
  return el("div", { class: "d-kitbar row", id: "dKitBar" },
    el("label", { class: "d-field" }, "Brand kit", choice), edit, items, openInput, ...extras);
}
