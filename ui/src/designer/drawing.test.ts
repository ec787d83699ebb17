import assert from "node:assert/strict";
import { test } from "node:test";
import { applyMatrix, boxBlur, colourMatrix, sharpen } from "./adjust";
import { cssFamily, fontString } from "./fonts";
import { adjDefaults, isTilted, normalizeLayer } from "./layer";
import { cropRect } from "./layers/image";
import { layerRaster, rasterKey, rasterMargin } from "./raster";
import { ringThickness, shapePoints } from "./layers/shape";
import { tiltPixels } from "./tilt";

const box = { w: 100, h: 100 };

test("shape point tables", () => {
  const star = shapePoints({ ...box, shape: "star", points: 100, inner: 2 })!;
  assert.equal(star.length, 128, "64 points, each with an inner corner");
  assert.ok(Math.abs(Math.hypot(star[1][0] - 0.5, star[1][1] - 0.5) * 2 - 0.05) < 1e-9, "inner radius 5 %");
  assert.deepEqual(star[0].map((v) => +v.toFixed(9)), [0.5, 0]);
  assert.equal(shapePoints({ ...box, shape: "polygon", points: 2.4 })!.length, 3);
  assert.equal(shapePoints({ ...box, shape: "star" })!.length, 10);
  const arrowHead = (w: number, h: number) => shapePoints({ w, h, shape: "arrow" })![3 - 1][0];
  assert.ok(Math.abs(arrowHead(100, 100) - 0.4) < 1e-9);
  assert.ok(Math.abs(arrowHead(100, 10) - 0.94) < 1e-9);
  assert.equal(shapePoints({ w: 100, h: 10, shape: "chevron" })![1][0], 0.95);
  assert.equal(shapePoints({ ...box, shape: "ellipse" }), null);
  assert.deepEqual([ringThickness(0), ringThickness(0.5), ringThickness(40)], [0.25, 0.01, 0.4]);
});

test("the colour matrix: contrast 100 splits at the middle; off steps change nothing", () => {
  assert.equal(colourMatrix(adjDefaults), null);
  assert.equal(colourMatrix({ ...adjDefaults, tintMode: "solid", tintAmt: 0 }), null);
  const px = (m: number[] | null, ...rgba: number[]) => {
    const p = new Uint8ClampedArray(rgba);
    applyMatrix(p, m!);
    return [...p];
  };
  const contrast = colourMatrix({ ...adjDefaults, contrast: 100 });
  assert.ok(Math.abs(contrast![0] - (259 * 509) / 1275) < 1e-9);
  assert.deepEqual(px(contrast, 126, 130, 0, 255, 255, 0, 126, 255), [0, 255, 0, 255, 255, 0, 0, 255]);
  assert.deepEqual(px(contrast, 127, 129, 128, 255), [25, 231, 128, 255], "only the middle band keeps a shade");
  assert.deepEqual(px(colourMatrix({ ...adjDefaults, invert: true }), 10, 200, 255, 255, 10, 200, 255, 0), [245, 55, 0, 255, 10, 200, 255, 0],
    "a transparent pixel keeps its colour");
  assert.deepEqual(px(colourMatrix({ ...adjDefaults, sat: -100 }), 255, 0, 0, 255), [54, 54, 54, 255]);
  assert.deepEqual(px(colourMatrix({ ...adjDefaults, tintMode: "solid", tint: "#ffffff", tintAmt: 100 }), 0, 50, 90, 255), [255, 255, 255, 255]);
  assert.deepEqual(px(colourMatrix({ ...adjDefaults, tintMode: "tone", tint: "#ff0000", tintAmt: 100 }), 255, 255, 255, 255), [255, 0, 0, 255]);
  // Brightness, then contrast: the order of the steps matters.
  assert.deepEqual(px(colourMatrix({ ...adjDefaults, bright: -50, contrast: 50 }), 200, 200, 200, 255),
    px(colourMatrix({ ...adjDefaults, contrast: 50 }), 100, 100, 100, 255));
  assert.equal(colourMatrix({ ...adjDefaults, hue: 360 }), null, "a full turn of hue");
});

test("blur fades into transparency at the edges; sharpen keeps a flat picture flat", () => {
  const dot = new Uint8ClampedArray(9 * 9 * 4);
  dot.set([255, 0, 0, 255], (4 * 9 + 4) * 4);
  boxBlur(dot, 9, 9, 1);
  assert.deepEqual([dot[(4 * 9 + 4) * 4 + 3], dot[(4 * 9 + 4) * 4]], [17, 255], "the colour stays red while its alpha spreads (7/27 each way)");
  assert.ok(dot[(4 * 9 + 1) * 4 + 3] > 0 && dot[(4 * 9 + 0) * 4 + 3] === 0);
  const solid = new Uint8ClampedArray(9 * 9 * 4).fill(255);
  boxBlur(solid, 9, 9, 1);
  assert.equal(solid[(4 * 9 + 4) * 4 + 3], 255);
  assert.ok(solid[3] < 128, "the corner fades into the transparency around it");
  const flat = new Uint8ClampedArray(5 * 5 * 4).fill(200);
  sharpen(flat, 5, 5, 2);
  assert.equal(flat[(2 * 5 + 2) * 4], 200);
  const step = new Uint8ClampedArray(4 * 5 * 4);
  for (let i = 0; i < 20; i++) step.set(i % 4 < 2 ? [100, 100, 100, 255] : [200, 200, 200, 255], i * 4);
  sharpen(step, 4, 5, 1);
  assert.deepEqual([step[(2 * 4 + 1) * 4], step[(2 * 4 + 2) * 4]], [67, 233], "both sides of an edge move apart");
});

test("tilts: half turns are no tilt; a flat turn narrows the picture", () => {
  assert.equal(isTilted(normalizeLayer({ type: "image", tf: { tiltX: 180, tiltY: -360 } })), false);
  assert.equal(isTilted(normalizeLayer({ type: "image", tf: { tiltY: 30 } })), true);
  const src = { data: new Uint8ClampedArray(40 * 20 * 4).fill(255), w: 40, h: 20 };
  const none = tiltPixels(src, 0, 0, 0)!;
  assert.deepEqual([none.w, none.h, none.ox, none.oy], [42, 22, -1, -1]);
  assert.equal(none.data[(11 * 42 + 21) * 4 + 3], 255);
  assert.equal(none.data[3], 0, "the margin stays clear");
  const turned = tiltPixels(src, 0, 60, 0)!;
  assert.deepEqual([turned.w, turned.h], [22, 22], "cos 60° halves the width");
  const deep = tiltPixels(src, 0, 60, 100)!;
  assert.ok(deep.h > 22, "the near edge grows in perspective");
  assert.equal(tiltPixels(src, 0, 90, 50)!.w, 0, "seen edge on, nothing is left");
  assert.equal(tiltPixels({ data: new Uint8ClampedArray(0), w: 8190, h: 2100 }, 80, 0, 100), null, "too wide: stays untilted");
});

test("crop rectangles and font descriptions", () => {
  const crop = (c: object) => cropRect(normalizeLayer({ type: "image", crop: c }), 1000, 500);
  assert.deepEqual(crop({ l: 60, r: 60 }), [600, 0, 10, 500], "a 60/60 crop keeps a 1 % slice");
  assert.deepEqual(crop({ l: 10, t: 20, b: 30 }), [100, 100, 900, 250]);
  assert.equal(fontString({ font: 'My "Best" \\ Font', size: 40, bold: true, italic: true }), 'italic bold 40px "My \\"Best\\" \\\\ Font", sans-serif');
  assert.equal(cssFamily("Arial"), '"Arial"');
});

test("a layer's picture key: its look only, megabyte sources by their tail", () => {
  const logo = "data:image/png;base64," + "Q".repeat(2_000_000) + "TAIL";
  const base = normalizeLayer({ type: "image", src: logo, x: 5, y: 6, w: 100, h: 50, tf: { rot: 30 } });
  const key = rasterKey(base);
  assert.ok(key.length < 400, "the source is not written out whole");
  assert.ok(key.includes(`${logo.length}:${logo.slice(-48)}`));
  const moved = normalizeLayer({ ...base, x: 900, y: 1, opacity: 50, blend: "screen", hidden: true, name: "n", tf: { rot: 90, sx: 300 } });
  assert.equal(rasterKey(moved), key, "placing, turning and scaling reuse the picture");
  assert.notEqual(rasterKey(normalizeLayer({ ...base, tf: { tiltY: 20 } })), key, "a tilt is baked in");
  assert.notEqual(rasterKey(normalizeLayer({ ...base, w: 101 })), key);
  const shadowed = normalizeLayer({ type: "shape", w: 10, h: 10, shadow: { on: true, blur: 5, x: 3, y: -7 }, stroke: { on: true, width: 4 } });
  assert.equal(rasterMargin(shadowed), Math.ceil(10 + 7 + 4 + 4));
  assert.equal(layerRaster(normalizeLayer({ type: "image", w: 9000, h: 50, opacity: 50 })), null, "too wide for a picture: drawn directly");
  assert.equal(rasterMargin(normalizeLayer({ type: "image", w: 10, h: 10, shadow: { on: true, blur: 5 }, adj: { blur: 2.2, sharp: 10 } })), Math.ceil(7 + 3 + 4),
    "a picture's own shadow is added after its effects");
});
