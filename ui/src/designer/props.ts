// The properties panel of the selected layer: its type's fields, the common ones, the groups
// and the line-up buttons. A rebuild keeps the focus on the same control.

import { el, replace } from "../dom";
import { afterPointer } from "../pointer";
import { blendModes } from "./blend";
import { storeBrush } from "./brush";
import { cropSummary, resetCrop, setCropSide } from "./crop";
import { commit, editor, onRebuild } from "./editor";
import { button, choiceField, colourField, group, numberField, sliderField, tickField } from "./fields";
import { fillEditor } from "./filleditor";
import { shapeLabel } from "./layerops";
import { shapes } from "./layers/shape";
import { layerBox } from "./raster";
import { brush, clearPaint } from "./stage";
import { setScale, tfSummary, withTf } from "./transform";
import type { DesignLayer, Transform } from "./types";

const title = el("h3", { id: "dPropsTitle" });
const body = el("div", { id: "dProps", class: "d-props" });

function heading(l: DesignLayer | undefined): string {
  if (!l) return "Properties";
  return { image: "Logo", video: "Video", shape: shapeLabel(l.shape), paint: "Paint layer", text: "Text" }[l.type];
}

function geometry(l: DesignLayer): HTMLElement[] {
  const out = [numberField("x", "X", l.x, -100000, 100000, (v) => { l.x = v; }), numberField("y", "Y", l.y, -10000, 10000, (v) => { l.y = v; })];
  if (l.type === "text") return out;
  const paint = l.type === "paint";
  const pictured = l.type === "image" || l.type === "video";
  out.push(
    numberField("w", "Width", l.w, 1, 100000, (v) => {
      if (pictured && l.keep) l.h = Math.max(1, Math.round((v * l.h) / l.w));
      l.w = v;
    }, paint),
    numberField("h", "Height", l.h, 1, 100000, (v) => {
      if (pictured && l.keep) l.w = Math.max(1, Math.round((v * l.w) / l.h));
      l.h = v;
    }, paint));
  return out;
}

function fillHeight(l: DesignLayer, m: number): void {
  const H = editor.doc.h;
  const h = Math.round(H * (1 - 2 * m));
  l.w = Math.max(1, Math.round((l.w * h) / l.h));
  l.h = h;
  l.y = Math.round((H - h) / 2);
  commit(true);
}

function textFields(l: DesignLayer): HTMLElement[] {
  const lines = (l.text ?? "").split("\n").length;
  const text = el("textarea", { rows: Math.min(4, lines), "data-key": "text" });
  text.value = l.text ?? "";
  text.addEventListener("input", () => {
    const before = (l.text ?? "").includes("\n");
    l.text = text.value;
    commit(before !== text.value.includes("\n"));
  });
  const toggle = (key: "bold" | "italic" | "underline", label: string) => button(key, label, "", () => {
    l[key] = !l[key];
    commit(true);
  });
  const out: HTMLElement[] = [el("label", { class: "d-field" }, "Text", text),
    numberField("size", "Size (px)", l.size ?? 44, 4, 1000, (v) => { l.size = v; }),
    el("span", { class: "row" }, toggle("bold", "B"), toggle("italic", "I"), toggle("underline", "U")),
    numberField("spacing", "Letter spacing (px)", l.spacing ?? 0, -50, 500, (v) => { l.spacing = v; })];
  if (lines >= 2) {
    out.push(numberField("lh", "Line spacing (%)", l.lh ?? 120, 50, 400, (v) => { l.lh = v; }),
      el("span", { class: "row" }, ...(["left", "center", "right"] as const).map((a, i) => button("align." + a, ["⇤", "↔", "⇥"][i], "", () => {
        l.align = a;
        commit(true);
      }))));
  }
  const fill = l.fill ?? { type: "solid" as const, color: l.color ?? "#ffffff", stops: [{ p: 0, c: l.color ?? "#ffffff" }, { p: 1, c: "#1f6feb" }], angle: 0 };
  out.push(fillEditor("fill", "Colour", fill, false, (f) => {
    l.fill = f;
    if (f.type === "solid") l.color = f.color;
  }), shadowFields(l),
  tickField("outline.on", "Outline", !!l.outline?.on, (v) => { l.outline!.on = v; }),
  colourField("outline.color", "", l.outline?.color ?? "#000000", (v) => { l.outline!.color = v; }),
  numberField("outline.width", "Width", l.outline?.width ?? 2, 0, 40, (v) => { l.outline!.width = v; }));
  return out;
}

function shapeFields(l: DesignLayer): HTMLElement[] {
  const line = l.shape === "line";
  const stroke = l.stroke!;
  const out: HTMLElement[] = [choiceField("shape", "Shape", l.shape ?? "rect", shapes, (v) => { l.shape = v; }), ...geometry(l)];
  if (l.shape === "rect") out.push(numberField("radius", "Round corners (px)", l.radius ?? 0, 0, 2000, (v) => { l.radius = v; }));
  if (l.shape === "star" || l.shape === "polygon") out.push(numberField("points", l.shape === "star" ? "Points" : "Sides", l.points ?? 5, 3, 64, (v) => { l.points = v; }));
  if (l.shape === "star" || l.shape === "ring") out.push(numberField("inner", l.shape === "star" ? "Inner size" : "Thickness", l.inner ?? (l.shape === "star" ? 45 : 25), 5, 95, (v) => { l.inner = v; }));
  if (line) out.push(button("flip", "⤡ Flip", "", () => { l.flip = !l.flip; commit(true); }));
  out.push(fillEditor("fill", line ? "Colour" : "Fill", l.fill!, !line, (f) => { l.fill = f; }));
  out.push(line ? el("span", { class: "d-field", text: "Line" }) : tickField("stroke.on", "Edge line", stroke.on, (v) => { stroke.on = v; }));
  if (!line) out.push(colourField("stroke.color", "", stroke.color, (v) => { stroke.color = v; }));
  out.push(numberField("stroke.width", "Width", stroke.width, 0, 400, (v) => { stroke.width = v; }),
    choiceField("stroke.dash", "Style", stroke.dash, [["solid", "Solid"], ["dashed", "Dashed"], ["dotted", "Dotted"]], (v) => { stroke.dash = v; }, false),
    shadowFields(l));
  return out;
}

function paintFields(l: DesignLayer): HTMLElement[] {
  const tools: [typeof brush.tool, string][] = [["brush", "Brush"], ["erase", "Rubber"], ["move", "Move"]];
  const keep = () => storeBrush(brush);
  return [...geometry(l),
    el("span", { class: "row" }, ...tools.map(([t, label]) => {
      const b = button("tool." + t, label, "", () => {
        brush.tool = t;
        keep();
        afterPointer(drawProps);
      });
      if (brush.tool === t) b.classList.add("on");
      return b;
    })),
    colourField("brush.color", "", brush.color, (v) => { brush.color = v; keep(); }),
    numberField("brush.size", "Size", brush.size, 1, 400, (v) => { brush.size = v; keep(); }),
    numberField("brush.soft", "Soft edge", brush.soft, 0, 100, (v) => { brush.soft = v; keep(); }),
    button("clear", "Clear", "", () => clearPaint(l)),
    el("div", { class: "hint", text: "Draw on the canvas. Hold Shift for a straight line from the last spot." }),
    shadowFields(l)];
}

function shadowFields(l: DesignLayer): HTMLElement {
  const s = l.shadow;
  const note = l.type === "image" ? " round the logo’s own shape" : l.type === "video" ? " round the video’s own shape (where it’s see-through)" : "";
  return el("div", { class: "d-shadow" },
    tickField("shadow.on", "Shadow" + note, s.on, (v) => { s.on = v; }),
    colourField("shadow.color", "", s.color, (v) => { s.color = v; }),
    numberField("shadow.blur", "Blur", s.blur, 0, 100, (v) => { s.blur = v; }),
    numberField("shadow.x", "Across", s.x, -100, 100, (v) => { s.x = v; }),
    numberField("shadow.y", "Down", s.y, -100, 100, (v) => { s.y = v; }));
}

function tfGroup(l: DesignLayer): HTMLElement {
  const tf = (): Transform => (l.tf ??= withTf(undefined));
  const n = (key: keyof Transform, label: string, lo: number, hi: number, set?: (v: number) => void) =>
    sliderField("tf." + key, label, (l.tf?.[key] as number | undefined) ?? (withTf(undefined)[key] as number), lo, hi, set ?? ((v) => { (tf()[key] as number) = v; }));
  return group("tf", "Turn, tilt and scale", tfSummary(l.tf), () => { delete l.tf; },
    n("rot", "Turn (z axis)", -180, 180), n("tiltX", "Tip over (x axis)", -89, 89), n("tiltY", "Turn sideways (y axis)", -89, 89),
    n("depth", "Perspective", 0, 100),
    n("sx", "Scale across", 1, 400, (v) => { setScale(tf(), "sx", v); afterPointer(drawProps); }),
    n("sy", "Scale down", 1, 400, (v) => { setScale(tf(), "sy", v); afterPointer(drawProps); }),
    n("skx", "Skew across", -60, 60), n("sky", "Skew down", -60, 60),
    tickField("tf.link", "Scale both ways together", l.tf?.link ?? true, (v) => { tf().link = v; }, true),
    tickField("tf.flipH", "⇋ Flip across", !!l.tf?.flipH, (v) => { tf().flipH = v; }, true),
    tickField("tf.flipV", "⇵ Flip up and down", !!l.tf?.flipV, (v) => { tf().flipV = v; }, true));
}

function cropGroup(l: DesignLayer): HTMLElement {
  const sides: ["l" | "r" | "t" | "b", string][] = [["l", "Left"], ["r", "Right"], ["t", "Top"], ["b", "Bottom"]];
  return group("crop", "Crop", cropSummary(l.crop), () => resetCrop(l),
    ...sides.map(([k, label]) => numberField("crop." + k, label, l.crop?.[k] ?? 0, 0, 95, (v) => setCropSide(l, k, v))),
    el("div", { class: "hint", text: "Cuts the edges off the picture. What's left stays where it was, at the same size." }));
}

function lineUp(l: DesignLayer): HTMLElement {
  const { w: W, h: H } = editor.doc;
  const set = (fn: (b: { w: number; h: number }) => void) => () => {
    fn(layerBox(l));
    commit(true);
  };
  return el("div", { class: "row d-lineup" },
    button("al.l", "⇤", "", set(() => { l.x = 0; })),
    button("al.c", "↔ Centre", "", set((b) => { l.x = Math.round((W - b.w) / 2); })),
    button("al.r", "⇥", "", set((b) => { l.x = W - b.w; })),
    button("al.t", "⤒", "", set(() => { l.y = 0; })),
    button("al.m", "↕ Middle", "", set((b) => { l.y = Math.round((H - b.h) / 2); })),
    button("al.b", "⤓", "", set((b) => { l.y = H - b.h; })));
}

function fieldsOf(l: DesignLayer): HTMLElement[] {
  const out: HTMLElement[] = [];
  if (l.type === "text") out.push(...geometry(l), ...textFields(l));
  else if (l.type === "shape") out.push(...shapeFields(l));
  else if (l.type === "paint") out.push(...paintFields(l));
  else {
    out.push(...geometry(l), tickField("keep", "Keep its shape", l.keep !== false, (v) => { l.keep = v; }),
      button("fillH", "Fill the height", "", () => fillHeight(l, 0)),
      button("fillM", "Height with 8% margin", "", () => fillHeight(l, 0.08)), shadowFields(l));
  }
  out.push(sliderField("opacity", "Opacity", l.opacity, 0, 100, (v) => { l.opacity = v; }, "%"),
    choiceField("blend", "Blend", l.blend, blendModes, (v) => { l.blend = v; }, false),
    tickField("hidden", "Hidden", !!l.hidden, (v) => { l.hidden = v; }, true),
    tickField("lock", "Locked", !!l.lock, (v) => { l.lock = v; }, true),
    tfGroup(l));
  if (l.type === "image" || l.type === "video") out.push(cropGroup(l));
  out.push(lineUp(l));
  return out;
}

/** Draws the panel again, giving the focus back to the control that had it. */
export function drawProps(): void {
  const l = editor.doc.layers[editor.selected];
  const active = document.activeElement;
  const key = active instanceof HTMLElement && body.contains(active) ? active.dataset.key : undefined;
  title.textContent = heading(l);
  if (!l) replace(body, el("div", { class: "hint", text: "Pick a layer to change it, or click it on the canvas." }));
  else replace(body, ...fieldsOf(l));
  if (!key) return;
  const again = body.querySelector<HTMLElement>(`[data-key="${CSS.escape(key)}"]`);
  again?.focus();
  if (again instanceof HTMLTextAreaElement) again.setSelectionRange(again.value.length, again.value.length);
}

/** Gives the text field of the selected text the focus, its text selected. */
export function focusTextField(): void {
  const t = body.querySelector<HTMLTextAreaElement>('[data-key="text"]');
  t?.focus();
  t?.select();
}

/** Refreshes the position and size boxes while a drag goes on. */
export function refreshGeometry(): void {
  const l = editor.doc.layers[editor.selected];
  if (!l) return;
  for (const k of ["x", "y", "w", "h", "size"] as const) {
    const input = body.querySelector<HTMLInputElement>(`input[data-key="${k}"]`);
    if (input && document.activeElement !== input) input.value = String(Math.round((l[k] as number | undefined) ?? 0));
  }
}

export function propsPanel(): HTMLElement {
  onRebuild(() => afterPointer(drawProps));
  return el("section", { class: "card" }, title, body);
}
