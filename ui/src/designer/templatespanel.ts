// The templates list ("Templates…"): a card per template drawn in the chosen kit's look, played
// while pointed at, and "Use this" to start a new design from it.

import { el, replace } from "../dom";
import { renderSpan } from "./compose";
import { commit, editor, redraw, useDoc } from "./editor";
import { fontString, foundFonts } from "./fonts";
import { chosenKit, onKitsChange, requestKitFonts } from "./kits";
import { playNear } from "./preview";
import { dropPictures, forgetLooks } from "./raster";
import { newPicture } from "./surface";
import { designTemplates, makeTemplate, templateAspect, templateLook, templateWidth, type DesignTemplate, type MeasureText, type TemplateLook } from "./templates";
import { textLayout } from "./textlayout";
import type { DesignDoc, DesignLayer } from "./types";

const thumbH = 80;
const thumbW = Math.round(thumbH * templateAspect);

const toggle = el("button", { type: "button", id: "dTemplates", text: "Templates…" });
const box = el("section", { class: "card d-templates", id: "dTemplateList", hidden: true });
let drawing = 0;

const measure: MeasureText = (l) => {
  const t = textLayout(l as unknown as DesignLayer);
  return { w: t.width, h: t.height };
};

function currentLook(): TemplateLook {
  return templateLook(chosenKit(), foundFonts());
}

/** Waits for the look's fonts and the decoding of its logos. */
async function lookReady(look: TemplateLook): Promise<void> {
  const kit = chosenKit();
  if (kit) await requestKitFonts(kit);
  await Promise.all([look.head, look.body].map((font) => document.fonts.load(fontString({ font, size: 40 })).catch(() => [])));
  await Promise.all(look.logos.map((logo) => {
    const img = new Image();
    img.src = logo.src;
    return img.decode().catch(() => undefined);
  }));
}

function card(template: DesignTemplate, look: TemplateLook): HTMLElement {
  const doc = makeTemplate(template, look, thumbW, thumbH, measure);
  const [canvas, ctx] = newPicture(thumbW, thumbH);
  const paint = (t: number) => renderSpan(ctx, doc, 0, thumbW, t);
  paint(template.preview);
  let playing = 0;
  canvas.addEventListener("pointerenter", () => {
    const since = performance.now();
    const step = () => {
      paint(template.preview + (((performance.now() - since) / 1000) % Math.max(0.1, doc.loop)));
      playing = requestAnimationFrame(step);
    };
    playing = requestAnimationFrame(step);
  });
  canvas.addEventListener("pointerleave", () => {
    cancelAnimationFrame(playing);
    paint(template.preview);
  });
  const use = el("button", { type: "button", class: "primary", text: "Use this" });
  use.addEventListener("click", () => void useTemplate(template));
  return el("div", { class: "d-template", "data-id": template.id },
    canvas, el("div", { class: "row" }, el("strong", { text: template.name }), use), el("p", { class: "hint", text: template.about }));
}

async function drawList(): Promise<void> {
  const run = ++drawing;
  const look = currentLook();
  const kit = chosenKit();
  const note = el("p", { class: "hint", text: kit
    ? `In the ${kit.name} brand kit’s colours, logos and fonts.`
    : "Pick a brand kit above to see these in a client’s colours, logos and fonts." });
  const close = el("button", { type: "button", text: "Close" });
  close.addEventListener("click", () => { box.hidden = true; });
  replace(box, el("div", { class: "row" }, el("h3", { text: "Templates" }), close), note, el("p", { class: "hint", text: "Drawing the templates…" }));
  await lookReady(look);
  if (run !== drawing) return;
  forgetLooks();
  replace(box, el("div", { class: "row" }, el("h3", { text: "Templates" }), close), note,
    el("div", { class: "d-template-cards" }, ...designTemplates.map((t) => card(t, look))));
}

/** Starts a new design from the template, keeping the tempo, timecode, markers and music. */
export async function useTemplate(template: DesignTemplate): Promise<void> {
  const old = editor.doc;
  if (old.layers.length && !confirm(`Start a new design from the ${template.name} template? Save this one first (Save file) if you want to keep it.`)) return;
  const look = currentLook();
  await lookReady(look);
  const N = old.h;
  const kit = chosenKit();
  const keep: Partial<DesignDoc> = { tempo: old.tempo, tc: old.tc, marks: old.marks, ...(old.music ? { music: old.music } : {}) };
  const fonts = kit ? kit.files.filter((f) => f.name === look.head || f.name === look.body) : [];
  const doc = makeTemplate(template, look, templateWidth(N), N, measure, { ...keep, fonts });
  useDoc(doc, -1);
  dropPictures();
  forgetLooks();
  commit(true);
  box.hidden = true;
  playNear(0);
  redraw();
  const stage = document.getElementById("dStage");
  if (stage) {
    stage.scrollLeft = 0;
    stage.scrollIntoView({ block: "nearest" });
  }
}

/** The templates button for the kit bar, and the list it opens. */
export function templateParts(): [HTMLButtonElement, HTMLElement] {
  toggle.addEventListener("click", () => {
    box.hidden = !box.hidden;
    if (!box.hidden) void drawList();
  });
  onKitsChange(() => {
    if (!box.hidden) void drawList();
  });
  return [toggle, box];
}
