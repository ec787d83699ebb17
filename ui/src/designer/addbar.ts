// The add buttons, and pictures pasted or dropped: each new layer goes on top, selected.

import { showBanner } from "../banner";
import { el } from "../dom";
import { commit, editor } from "./editor";
import { shapes } from "./layers/shape";
import { logoHeight, logoScale, newLogoLayer, newPaintLayer, newShapeLayer, newTextLayer } from "./newlayers";
import { layerBox } from "./raster";
import { brush, stageView } from "./stage";
import { newPicture } from "./surface";
import type { DesignLayer } from "./types";

let focusText: () => void = () => {};

/** Sets how a new text's field takes the focus (the properties panel owns it). */
export function onNewText(fn: () => void): void {
  focusText = fn;
}

// On a whole venue a new layer goes to the middle of what the stage shows.
function placeOnView(l: DesignLayer): void {
  const { doc } = editor;
  if (doc.canvas !== "ribbons") return;
  const { scroll, width, z } = stageView();
  const middle = Math.min(doc.w, (scroll - 18 + width / 2) / z);
  const b = layerBox(l);
  l.x = Math.round(middle - b.w / 2);
  l.y = Math.round((doc.h - b.h) / 2);
  delete l.center;
}

/** Adds the layer on top, selects it and commits. */
export function addLayer(l: DesignLayer): void {
  placeOnView(l);
  editor.doc.layers.push(l);
  editor.selected = editor.doc.layers.length - 1;
  commit(true);
}

function readFile(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(new Error("the file couldn’t be read"));
    r.readAsDataURL(file);
  });
}

function decode(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("it isn’t a picture the browser can show"));
    img.src = url;
  });
}

/** Adds a picture file as a logo, re-encoded as a PNG at the height the design keeps. */
export async function addPicture(file: File): Promise<void> {
  const { doc } = editor;
  const img = await decode(await readFile(file));
  const svg = file.type === "image/svg+xml" || /\.svg$/i.test(file.name);
  const [nw, nh] = [img.naturalWidth || logoHeight(doc.h), img.naturalHeight || logoHeight(doc.h)];
  const k = logoScale(nw, nh, doc.h, svg);
  const [w, h] = [Math.max(1, Math.round(nw * k)), Math.max(1, Math.round(nh * k))];
  const [canvas, ctx] = newPicture(w, h);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = "high";
  ctx.drawImage(img, 0, 0, w, h);
  addLayer(newLogoLayer(doc, file.name.replace(/\.[^.]*$/, ""), canvas.toDataURL("image/png"), w, h));
}

/** Adds each picture, telling of each one that fails. */
export async function addPictures(files: File[], failure = (name: string, why: string) => `Couldn’t open ${name}: ${why}`): Promise<void> {
  for (const f of files) {
    try {
      await addPicture(f);
    } catch (err) {
      showBanner(failure(f.name, err instanceof Error ? err.message : String(err)));
    }
  }
}

export function addBar(): HTMLElement {
  const picker = el("input", { type: "file", accept: "image/png,image/jpeg,image/svg+xml,image/webp,image/gif,.svg", multiple: true, hidden: true });
  picker.addEventListener("change", () => {
    const files = [...(picker.files ?? [])];
    picker.value = "";
    void addPictures(files);
  });
  const shape = el("select", { id: "dAddShape", title: "+ Shape" },
    el("option", { value: "", text: "+ Shape" }), ...shapes.map(([value, text]) => el("option", { value, text })));
  shape.addEventListener("change", () => {
    if (shape.value) addLayer(newShapeLayer(editor.doc, shape.value));
    shape.value = "";
  });
  return el("span", { class: "d-add row" },
    el("button", { type: "button", id: "dAddText", text: "+ Text", onclick: () => {
      addLayer(newTextLayer(editor.doc));
      focusText();
    } }),
    el("button", { type: "button", id: "dAddLogo", text: "+ Logo…", onclick: () => picker.click() }),
    shape,
    el("button", { type: "button", id: "dAddPaint", text: "+ Paint", onclick: () => {
      const { scroll, width, z } = stageView();
      if (brush.tool === "move") brush.tool = "brush";
      addLayer(newPaintLayer(editor.doc, scroll, width, z));
    } }),
    picker);
}
