import assert from "node:assert/strict";
import { test } from "node:test";
import { dabPoints } from "./brush";
import { normalizeDoc } from "./doc";
import { resizeFactors, resizeLayer, snapMove } from "./drag";
import { normalizeLayer } from "./layer";
import { logoScale, newLogoLayer, newPaintLayer, newShapeLayer } from "./newlayers";
import { fitZoom, visibleColumns } from "./zoom";

test("fit zoom: a 1280 px tile in a 1000 px stage, a 100,000 px run, a stage not laid out yet", () => {
  assert.equal(fitZoom(1000, 1280), 0.75);
  assert.equal(fitZoom(1000, 100_000), 0.01);
  assert.equal(fitZoom(0, 1280), 1);
  assert.equal(fitZoom(100_000, 100), 8);
});

test("only the columns the scrolled stage shows are drawn", () => {
  assert.deepEqual(visibleColumns(0, 1000, 5000), [0, 982]);
  assert.deepEqual(visibleColumns(2018, 1000, 5000), [2000, 3000]);
  assert.deepEqual(visibleColumns(9000, 1000, 5000), [4999, 5000]);
});

test("a stroke with size 12 lays a dab every 2.4 px; a click lays one", () => {
  const dabs = dabPoints(0, 0, 24, 0, 12);
  assert.equal(dabs.length, 11);
  dabs.forEach(([x], i) => assert.ok(Math.abs(x - 2.4 * i) < 1e-9));
  assert.deepEqual(dabPoints(5, 5, 5, 5, 12), [[5, 5]]);
  assert.equal(dabPoints(0, 0, 1, 0, 1).length, 3);
});

test("a 2000 × 500 picture on an 80 px design is kept at 1280 × 320 and placed 67 px high", () => {
  const k = logoScale(2000, 500, 80, false);
  assert.deepEqual([Math.round(2000 * k), Math.round(500 * k)], [1280, 320]);
  assert.equal(logoScale(100, 50, 80, true), 320 / 50, "an SVG is drawn at exactly the kept height");
  assert.equal(logoScale(10000, 100, 80, false), 4096 / 10000);
  const doc = normalizeDoc({ w: 1280, h: 80, layers: [] });
  const l = newLogoLayer(doc, "logo", "data:image/png;base64,AA", 1280, 320);
  assert.deepEqual([l.w, l.h, l.x, l.y, l.keep], [268, 67, 16, 7, true]);
  doc.layers.push(l);
  assert.equal(newLogoLayer(doc, "b", "data:image/png;base64,AA", 1280, 320).x, 304, "the next one goes 20 px right of it");
  doc.layers[0].x = 1200;
  assert.equal(newLogoLayer(doc, "c", "data:image/png;base64,AA", 1280, 320).x, 1280 - 268, "but stays within the canvas");
});

test("snapping: the canvas centre, the middle, top and bottom, within max(1.5, 6 / z), never with Alt", () => {
  const doc = normalizeDoc({ w: 1280, h: 80, layers: [] });
  const centre = Math.round((1280 - 101) / 2);
  assert.deepEqual(snapMove(doc, centre + 5, 23, 101, 40, 1, false), { x: centre, y: 20, guides: [{ axis: "x", at: 640 }, { axis: "y", at: 40 }] });
  assert.deepEqual(snapMove(doc, centre + 7, 5, 101, 40, 1, false).x, centre + 7, "beyond 6 px at 1×");
  assert.equal(snapMove(doc, centre + 11, 0, 101, 40, 0.5, false).x, centre, "12 px at ½×");
  assert.equal(snapMove(doc, centre + 2, 0, 101, 40, 8, false).x, centre + 2, "at least 1.5 px, so 2 is beyond it at 8×");
  assert.equal(snapMove(doc, 5, 2, 101, 40, 1, false).y, 0);
  assert.equal(snapMove(doc, 5, 8, 101, 70, 1, false).y, 5, "the middle of a 70 px layer is 5");
  assert.equal(snapMove(doc, 5, 44, 101, 40, 1, false).y, 40);
  assert.deepEqual(snapMove(doc, centre + 1, 1, 101, 40, 1, true), { x: centre + 1, y: 1, guides: [] });
  const venue = normalizeDoc({ canvas: "ribbons", w: 3000, h: 80, ribbons: [{ w: 1000, h: 80 }, { w: 2000, h: 80 }], layers: [] });
  assert.equal(snapMove(venue, 1950, 0, 100, 40, 1, false).x, 1950, "each ribbon section's centre");
  assert.equal(snapMove(venue, 453, 0, 100, 40, 1, false).x, 450);
});

test("resizing: factors against the starting box, logos keep their shape, texts take the size", () => {
  assert.deepEqual(resizeFactors(100, 50, 50, -100), [1.5, 0.02]);
  const logo = normalizeLayer({ type: "image", w: 100, h: 50, keep: true }, 80);
  resizeLayer(logo, structuredClone(logo), 1.5, 3, false);
  assert.deepEqual([logo.w, logo.h], [150, 75]);
  const free = normalizeLayer({ type: "image", w: 100, h: 50, keep: false }, 80);
  resizeLayer(free, structuredClone(free), 1.5, 0.01, false);
  assert.deepEqual([free.w, free.h], [150, 2]);
  const shape = normalizeLayer({ type: "shape", w: 100, h: 50 }, 80);
  resizeLayer(shape, structuredClone(shape), 2, 3, true);
  assert.deepEqual([shape.w, shape.h], [200, 100]);
  const text = normalizeLayer({ type: "text", size: 40 }, 80);
  resizeLayer(text, structuredClone(text), 0.05, 1, false);
  assert.equal(text.size, 4);
});

test("new shapes and paint layers take their sizes from the design", () => {
  const doc = normalizeDoc({ w: 1280, h: 80, layers: [] });
  const cases: [string, number, number][] = [["rect", 240, 48], ["ellipse", 56, 56], ["line", 160, 56], ["arrow", 128, 56]];
  for (const [shape, w, h] of cases) {
    const l = newShapeLayer(doc, shape);
    assert.deepEqual([l.w, l.h, l.x, l.y], [w, h, Math.round((1280 - w) / 2), Math.round((80 - h) / 2)], shape);
  }
  const line = newShapeLayer(doc, "line");
  assert.deepEqual([line.stroke!.on, line.stroke!.width], [true, 5]);
  assert.equal(newShapeLayer(doc, "rect").radius, 12);
  const paint = newPaintLayer(doc, 1018, 400, 1);
  assert.deepEqual([paint.x, paint.w, paint.h], [1000, 280, 80]);
  const edge = newPaintLayer(doc, 1290, 400, 1);
  assert.deepEqual([edge.x, edge.w], [1264, 16], "at least 16 px, inside the canvas");
});
