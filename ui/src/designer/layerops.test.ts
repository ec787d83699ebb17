import assert from "node:assert/strict";
import { test } from "node:test";
import { cropSummary, resetCrop, setCropSide } from "./crop";
import { normalizeDoc } from "./doc";
import { addStop, mirrorStops, setFillType } from "./fillops";
import { normalizeFill } from "./fill";
import { normalizeLayer } from "./layer";
import { displayName, duplicateLayer, pasteLayer, removeLayer } from "./layerops";
import { setScale, tfSummary, withTf } from "./transform";

test("cropping 20 % off the left of a 200 px logo at x 100 keeps the picture in place; Reset restores it", () => {
  const l = normalizeLayer({ type: "image", x: 100, y: 10, w: 200, h: 100 }, 80);
  setCropSide(l, "l", 20);
  assert.deepEqual([l.w, l.x, l.crop], [160, 140, { l: 20, r: 0, t: 0, b: 0 }]);
  setCropSide(l, "r", 90);
  assert.equal(l.crop!.r, 75, "a side is limited to 95 less the opposite one");
  setCropSide(l, "t", 10);
  assert.deepEqual([l.h, l.y], [90, 20]);
  assert.equal(cropSummary(l.crop), "left 20%, right 75%, top 10%");
  resetCrop(l);
  assert.deepEqual([l.w, l.h, l.x, l.y, l.crop], [200, 100, 100, 10, undefined]);
});

test("duplicating the bottom of three layers puts the copy second from the bottom, 10 px right, with a new id", () => {
  const doc = normalizeDoc({ layers: [{ type: "shape", x: 5 }, { type: "shape" }, { type: "shape" }] });
  const at = duplicateLayer(doc, 0);
  assert.equal(at, 1);
  assert.equal(doc.layers.length, 4);
  assert.equal(doc.layers[1].x, 15);
  assert.notEqual(doc.layers[1].id, doc.layers[0].id);
  doc.layers[1].fill!.color = "#123456";
  assert.notEqual(doc.layers[0].fill!.color, "#123456", "a deep copy");
  assert.equal(removeLayer(doc, 3), 2, "removing the top keeps the selection in the list");
});

test("a pasted copy goes on top 20 px right with a new id; text that isn't a layer is ignored", () => {
  const doc = normalizeDoc({ layers: [{ type: "shape", x: 5, id: "A" }] });
  assert.equal(pasteLayer(doc, JSON.stringify(doc.layers[0])), 1);
  assert.deepEqual([doc.layers[1].x, doc.layers[1].id !== "A"], [25, true]);
  assert.equal(pasteLayer(doc, "not json"), -1);
  assert.equal(pasteLayer(doc, "3"), -1);
});

test("a row's name: the layer's own, else its kind or its text", () => {
  const cases: [unknown, string][] = [
    [{ type: "text", text: "Two\nlines" }, "Two lines"], [{ type: "text", text: "" }, "(empty text)"],
    [{ type: "image" }, "Logo"], [{ type: "image", name: "Acme" }, "Acme"], [{ type: "shape", shape: "star" }, "Star"],
    [{ type: "paint" }, "Paint"], [{ type: "text", text: "x", name: "Title" }, "Title"],
  ];
  for (const [layer, name] of cases) assert.equal(displayName(normalizeLayer(layer, 80)), name);
});

test("linked scales follow each other; the summary names what is set", () => {
  const tf = withTf(undefined);
  setScale(tf, "sx", 150);
  assert.equal(tf.sy, 150);
  tf.link = false;
  setScale(tf, "sy", 80);
  assert.equal(tf.sx, 150);
  Object.assign(tf, { rot: 30, tiltX: 180, flipV: true });
  assert.equal(tfSummary(tf), "turned 30°, 150% × 80%, upside down");
});

test("the fill editor: a new colour in the widest gap, a mirror, a change of kind keeps the colour", () => {
  const f = normalizeFill({ type: "linear", stops: [{ p: 0, c: "#000000" }, { p: 0.2, c: "#ff0000" }, { p: 1, c: "#ffffff" }] });
  addStop(f);
  assert.deepEqual(f.stops[3], { p: 0.6, c: "#ffffff" });
  mirrorStops(f);
  assert.deepEqual(f.stops.map((s) => s.p), [1, 0.8, 0, 0.4]);
  setFillType(f, "solid");
  assert.equal(f.color, "#ffffff", "the first stop by position");
  f.color = "#00ff00";
  setFillType(f, "radial");
  assert.equal(f.stops[0].c, "#00ff00");
});
