// Edits of the layer list: duplicate, reorder, remove, paste, and the name a row shows.

import { newLayerId, normalizeLayer } from "./layer";
import { shapes } from "./layers/shape";
import type { DesignDoc, DesignLayer } from "./types";

/** A deep copy of the layer with a new id, dx px to the right. */
export function layerCopy(layer: DesignLayer, dx: number): DesignLayer {
  const copy = structuredClone(layer);
  copy.id = newLayerId();
  copy.x += dx;
  return copy;
}

/** Duplicates layer i just above itself, 10 px to the right; returns the copy's index. */
export function duplicateLayer(doc: DesignDoc, i: number): number {
  doc.layers.splice(i + 1, 0, layerCopy(doc.layers[i], 10));
  return i + 1;
}

/** Swaps layer i with its neighbour by step (+1 forward); returns where it went. */
export function moveLayer(doc: DesignDoc, i: number, step: 1 | -1): number {
  const j = i + step;
  if (j < 0 || j >= doc.layers.length) return i;
  [doc.layers[i], doc.layers[j]] = [doc.layers[j], doc.layers[i]];
  return j;
}

/** Removes layer i; returns the selection that stays within the list. */
export function removeLayer(doc: DesignDoc, i: number): number {
  doc.layers.splice(i, 1);
  return Math.min(i, doc.layers.length - 1);
}

/** Adds a copied layer's JSON on top with a new id, 20 px to the right; returns its index, or −1 when it isn't a layer. */
export function pasteLayer(doc: DesignDoc, text: string): number {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return -1;
  }
  if (parsed === null || typeof parsed !== "object") return -1;
  doc.layers.push(layerCopy(normalizeLayer(parsed, doc.h), 20));
  return doc.layers.length - 1;
}

export function shapeLabel(key: string | undefined): string {
  return shapes.find(([k]) => k === key)?.[1] ?? "Shape";
}

/** The name a layer's row shows. */
export function displayName(l: DesignLayer): string {
  if (l.name) return l.name;
  if (l.type === "text") return (l.text ?? "").split("\n").join(" ").trim() || "(empty text)";
  if (l.type === "video") return "Video";
  if (l.type === "image") return "Logo";
  if (l.type === "shape") return shapeLabel(l.shape);
  return "Paint";
}
