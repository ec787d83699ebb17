// Brand kits (`brandKit`): their normalisation, and what a kit does to a design (swatches,
// "Use on this design", the fonts it copies in) and the names it saves under.

import { adjDefaults } from "./layer";
import type { DesignDoc, DesignLayer, KeptFont } from "./types";
import { finite, isObj, obj, str } from "./values";

export type KitRole = "bg" | "main" | "accent" | "text";
export interface KitLogo { name: string; src: string; w: number; h: number }
export interface BrandKit {
  name: string;
  kind: "lumastrider-brand-kit";
  version: 1;
  roles: Record<KitRole, string>;
  colours: string[];
  logos: KitLogo[];
  fonts: { head: string; body: string };
  files: KeptFont[];
}

export const kitRoles: [KitRole, string][] = [["bg", "Background"], ["main", "Main colour"], ["accent", "Accent"], ["text", "Text"]];
export const defaultRoles: Record<KitRole, string> = { bg: "#0a1f44", main: "#1f6feb", accent: "#ffd600", text: "#ffffff" };

const hex6 = /^#[0-9a-fA-F]{6}$/;
const lowColour = (v: unknown): string | null => (typeof v === "string" && hex6.test(v) ? v.toLowerCase() : null);

/** Returns the kit normalised; every kit entering or leaving the page goes through it. */
export function normalizeKit(v: unknown): BrandKit {
  const s = obj(v);
  const roles = obj(s.roles);
  const fonts = obj(s.fonts);
  const list = (x: unknown) => (Array.isArray(x) ? x : []);
  return {
    name: str(s.name, "").trim().slice(0, 80) || "My brand kit",
    kind: "lumastrider-brand-kit",
    version: 1,
    roles: Object.fromEntries(kitRoles.map(([r]) => [r, lowColour(roles[r]) ?? defaultRoles[r]])) as Record<KitRole, string>,
    colours: list(s.colours).map(lowColour).filter((c) => c !== null).slice(0, 24),
    logos: list(s.logos)
      .filter((l) => isObj(l) && typeof l.src === "string" && l.src.startsWith("data:image/") && finite(l.w) && l.w > 0 && finite(l.h) && l.h > 0)
      .slice(0, 24)
      .map((l) => ({ name: str(l.name, "") || "Logo", src: l.src as string, w: l.w as number, h: l.h as number })),
    fonts: { head: str(fonts.head, ""), body: str(fonts.body, "") },
    files: list(s.files)
      .filter((f) => isObj(f) && typeof f.name === "string" && f.name !== "" && typeof f.src === "string" && f.src.startsWith("data:"))
      .map((f) => {
        const file: KeptFont = { name: f.name as string, src: f.src as string };
        if (typeof f.weight === "string") file.weight = f.weight;
        if (typeof f.style === "string") file.style = f.style;
        return file;
      }),
  };
}

/** Whether a parsed file is a brand kit. */
export function isKitFile(v: unknown): boolean {
  return isObj(v) && v.kind === "lumastrider-brand-kit" && isObj(v.roles);
}

/** The kit's swatches: each distinct colour of its roles, then of its colours, with the first label it has. */
export function kitSwatches(kit: BrandKit): { label: string; colour: string }[] {
  const out: { label: string; colour: string }[] = [];
  const add = (label: string, colour: string) => {
    if (!out.some((s) => s.colour === colour)) out.push({ label, colour });
  };
  for (const [r, label] of kitRoles) add(label, kit.roles[r]);
  for (const c of kit.colours) add("Colour", c);
  return out;
}

function setTextColour(l: DesignLayer, c: string): void {
  l.color = c;
  if (l.fill) l.fill = { ...l.fill, type: "solid", color: c };
}

/** A swatch click: the background (no layer, or Shift), else the layer takes the colour in its own way. */
export function applySwatch(doc: DesignDoc, layer: DesignLayer | null, c: string): void {
  if (!layer) {
    doc.bg = c;
    doc.bgMode = "solid";
    doc.bgFill = { ...doc.bgFill, type: "solid", color: c };
  } else if (layer.type === "text") setTextColour(layer, c);
  else if (layer.type === "shape") layer.fill = { type: "solid", color: c, stops: layer.fill?.stops ?? [], angle: layer.fill?.angle ?? 0 };
  else layer.adj = { ...adjDefaults, ...layer.adj, tintMode: "solid", tint: c, tintAmt: 100 };
}

/** The kit's files of one font name. */
export function kitFilesOf(kit: BrandKit, font: string): KeptFont[] {
  return kit.files.filter((f) => f.name === font);
}

/** Copies the kit's files of the fonts into the design's kept fonts (replacing those of the same name). */
export function keepKitFonts(doc: DesignDoc, kit: BrandKit, fonts: string[]): void {
  const names = new Set(fonts.filter((f) => f !== "" && kitFilesOf(kit, f).length));
  if (!names.size) return;
  doc.fonts = [...doc.fonts.filter((f) => !names.has(f.name)), ...kit.files.filter((f) => names.has(f.name))];
}

/** "Use on this design": the background, the texts' fonts and colours, and the solid shapes in turn. */
export function useKitOnDesign(doc: DesignDoc, kit: BrandKit): void {
  applySwatch(doc, null, kit.roles.bg);
  const { head, body } = kit.fonts;
  for (const l of doc.layers.filter((x) => x.type === "text")) {
    const font = (l.size ?? 0) >= 0.45 * doc.h ? head : body || head;
    if (font) l.font = font;
    setTextColour(l, kit.roles.text);
    if (l.outline?.on) l.outline = { ...l.outline, color: kit.roles.accent };
  }
  const solid = doc.layers.filter((l) => l.type === "shape" && l.fill?.type === "solid");
  solid.forEach((l, i) => (l.fill = { ...l.fill!, color: i % 2 === 0 ? kit.roles.accent : kit.roles.main }));
  keepKitFonts(doc, kit, [head, body]);
}

/** The name a kit downloads under. */
export function kitFileName(kit: BrandKit): string {
  return kit.name.replace(/[\\/:*?"<>|]+/g, "-") + ".lskit.json";
}

/** The scale a kit logo is kept at: no larger than 320 px high and 2048 px wide, never enlarged (SVG exactly 320 px high). */
export function kitLogoScale(w: number, h: number, svg: boolean): number {
  return svg ? 320 / h : Math.min(1, 320 / h, 2048 / w);
}

/** The kit named so, letter case ignored. */
export function kitNamed(kits: BrandKit[], name: string): BrandKit | undefined {
  const key = name.trim().toLowerCase();
  return kits.find((k) => k.name.toLowerCase() === key);
}

function textColourOf(l: DesignLayer): string {
  return l.fill?.type === "solid" ? l.fill.color : l.color ?? "#ffffff";
}

/**
 * "Take from this design": the kit's roles, colours, logos and fonts from the design. natural
 * gives a logo picture's own size when the page knows it.
 */
export function takeFromDesign(kit: BrandKit, doc: DesignDoc, natural: (src: string) => { w: number; h: number } | null): BrandKit {
  const out = normalizeKit(kit);
  const texts = doc.layers.filter((l) => l.type === "text");
  const bySize = [...texts].sort((a, b) => (b.size ?? 0) - (a.size ?? 0));
  const [largest, smallest] = [bySize[0], bySize[bySize.length - 1]];
  out.roles.bg = doc.bg.toLowerCase();
  if (largest) out.roles.text = textColourOf(largest).toLowerCase();
  const shapes = doc.layers.filter((l) => l.type === "shape" && l.fill);
  const picked = shapes.map((l) => (l.fill!.type === "solid" ? l.fill!.color : l.fill!.stops[0]?.c ?? l.fill!.color).toLowerCase())
    .filter((c, i, all) => c !== out.roles.bg && c !== out.roles.text && all.indexOf(c) === i);
  if (picked[0]) out.roles.main = picked[0];
  if (picked[1]) out.roles.accent = picked[1];
  const extra = [...out.colours];
  for (const l of texts) extra.push(textColourOf(l), ...(l.outline?.on ? [l.outline.color] : []));
  for (const l of shapes) extra.push(...(l.fill!.type === "solid" ? [l.fill!.color] : l.fill!.stops.map((s) => s.c)));
  if (doc.bgMode !== "solid") extra.push(doc.bg2);
  const roleColours = new Set(Object.values(out.roles));
  out.colours = [...new Set(extra.map((c) => c.toLowerCase()))].filter((c) => !roleColours.has(c)).slice(0, 24);
  for (const l of doc.layers.filter((x) => x.type === "image" && x.src?.startsWith("data:image/"))) {
    if (out.logos.some((g) => g.src === l.src) || out.logos.length >= 24) continue;
    const size = natural(l.src!) ?? { w: l.w, h: l.h };
    if (size.w > 0 && size.h > 0) out.logos.push({ name: l.name || "Logo", src: l.src!, ...size });
  }
  if (largest?.font) out.fonts.head = largest.font;
  if (texts.length >= 2 && smallest.font && smallest.font !== largest.font) out.fonts.body = smallest.font;
  for (const name of [out.fonts.head, out.fonts.body]) {
    if (name && !kitFilesOf(out, name).length) out.files.push(...doc.fonts.filter((f) => f.name === name));
  }
  if (!kit.name.trim() && doc.name !== "New design") out.name = doc.name.trim().slice(0, 80) || out.name;
  return out;
}
