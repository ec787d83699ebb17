import assert from "node:assert/strict";
import { test } from "node:test";
import { previewFrame, timeText, DesignClock } from "./clock";
import { stripSpans } from "./compose";
import { buildLabel, lengthChoices, shownControls, sizeText } from "./controls";
import { layerCopies, layerReach } from "./copies";
import { normalizeDoc } from "./doc";
import { normalizeLayer } from "./layer";
import { maxMoves, scrollOffset, setFromSlider, setLoop, speedSlider, speedText } from "./scroll";

test("copies of a layer along the canvas", () => {
  const copies = (rep: object, x: number, w: number, W = 1280, venue = false) =>
    layerCopies(normalizeLayer({ type: "image", x, w, h: 10, rep }), w, W, venue);
  const gap = copies({ mode: "gap", gap: 20, n: 0 }, 50, 100);
  assert.deepEqual(gap.slice(0, 4), [-190, -70, 50, 170]);
  assert.equal(gap.at(-1), 1250);
  assert.deepEqual(copies({ mode: "gap", gap: 20, n: 3 }, 50, 100), [50, 170, 290]);
  assert.deepEqual(copies({ mode: "gap", gap: -50, n: 3 }, 0, 100), [0, 100, 200], "a negative gap is no gap");
  assert.deepEqual(copies({ mode: "even", n: 3 }, 10, 100, 1000), [10, 343, 677]);
  assert.deepEqual(copies({ mode: "even", n: 1 }, 10, 100), [10]);
  assert.equal(copies({ mode: "gap", gap: 0, n: 0 }, 0, 0.001, 8192).length, 4000, "at most 4000 copies along the canvas");
  assert.deepEqual(copies({ mode: "off" }, 1250, 100, 1280, true), [1250, -30], "a run's repeat wraps");
  assert.deepEqual(copies({ mode: "off" }, -20, 100, 1280, true), [-20, 1260]);
});

test("a layer's reach grows with its turn and tilt", () => {
  const flat = normalizeLayer({ type: "image", w: 100, h: 20 });
  assert.equal(layerReach(flat, 100, 20, 80, null, null, false), 160);
  const turned = layerReach(flat, 100, 20, 80, null, { a: 0, b: 1, c: -1, d: 0 }, false);
  assert.equal(turned, 160, "a quarter turn of a wide box stays inside it sideways");
  const tall = normalizeLayer({ type: "image", w: 20, h: 100 });
  assert.equal(layerReach(tall, 20, 100, 80, null, { a: 0, b: 1, c: -1, d: 0 }, false), 160 + 40);
  const tilted = normalizeLayer({ type: "image", w: 100, h: 20, tf: { tiltY: 30, sx: 300 } });
  assert.equal(layerReach(tilted, 100, 20, 80, null, null, true), 160 + 600);
});

test("strips, scroll offsets and the preview frame", () => {
  assert.deepEqual(stripSpans(20000), [[0, 8192], [8192, 16384], [16384, 20000]]);
  assert.deepEqual(stripSpans(8192), [[0, 8192]]);
  const doc = normalizeDoc({ w: 1280, h: 80, mode: "scrolling", dir: "right", moves: 3, loop: 30 });
  assert.deepEqual([scrollOffset(doc, 0, 1500), scrollOffset(doc, 1, 1500)], [{ x: 0, y: 0 }, { x: 1277, y: 0 }]);
  assert.deepEqual(scrollOffset({ ...doc, dir: "left" }, 1, 1500), { x: 3, y: 0 });
  assert.deepEqual(scrollOffset({ ...doc, dir: "up", moves: 2 }, 750, 1500), { x: 0, y: 0 });
  assert.deepEqual(scrollOffset({ ...doc, dir: "down" }, 10, 1500), { x: 0, y: 78 });
  assert.deepEqual(scrollOffset({ ...doc, mode: "static" }, 10, 1500), { x: 0, y: 0 });
  assert.deepEqual([previewFrame(0, 30), previewFrame(0.02, 30), previewFrame(29.999, 30), previewFrame(30, 30), previewFrame(0.1 * 3, 30)],
    [0, 1, 1499, 0, 15]);
  assert.equal(timeText(1.005, 30), "1.00 s of 30 s");
});

test("the speed control: whole passes when seamless, a logarithmic speed when not", () => {
  const tile = normalizeDoc({ w: 1280, h: 80, mode: "scrolling", moves: 3, loop: 30 });
  assert.equal(maxMoves(tile), 23);
  assert.equal(maxMoves({ ...tile, dir: "up" }), 60);
  assert.deepEqual(speedSlider(tile), { min: 1, max: 23, step: 1, value: 3 });
  const loose = { ...tile, seamless: false, moves: 0.028125 }; // 1.2 px/s
  assert.equal(speedSlider(loose).value, 0, "below 2 px/s shows at the slow end");
  setFromSlider(loose, 0);
  assert.equal(loose.moves * 1280 / 30, 2);
  setFromSlider(loose, 1000);
  assert.equal(loose.moves * 1280 / 30, 1000);
  setFromSlider(loose, 200);
  assert.equal(Math.round(loose.moves * 1280 / 30 * 10) / 10, 6.9, "below 10 px/s to a tenth");
  setFromSlider(loose, 300);
  assert.equal(loose.moves * 1280 / 30, 13);
  const longer = { ...tile, moves: 3 };
  setLoop(longer, 60);
  assert.equal(longer.moves, 6, "a longer clip keeps the speed");
  const snapped = { ...tile, moves: 5 };
  setLoop(snapped, 5);
  assert.deepEqual([snapped.moves, maxMoves(snapped)], [1, 3]);
});

test("speed texts", () => {
  const d = (v: object) => normalizeDoc({ w: 1280, h: 80, mode: "scrolling", loop: 30, moves: 3, ...v });
  assert.equal(speedText(d({})), "128 px/s at 80 px high · 3 tiles per 30 s clip, so it loops seamlessly.");
  assert.equal(speedText(d({ moves: 1, loop: 120 })), "11 px/s at 80 px high · 1 tile per 120 s clip, so it loops seamlessly. That’s the slowest a 120 s clip can go: untick Seamless loop to crawl slower.");
  assert.equal(speedText(d({ moves: 1 })), "43 px/s at 80 px high · 1 tile per 30 s clip, so it loops seamlessly. That’s the slowest a 30 s clip can go: pick a longer clip, or untick Seamless loop, to crawl slower.");
  assert.equal(speedText(d({ moves: 1, canvas: "ribbons", w: 20576 })).split(": ")[1], "repeat the design more times along the run, or pick a longer clip, to crawl slower.");
  assert.match(speedText(d({ moves: 2, canvas: "ribbons", w: 7192 }), 3), / 2 repeats per /);
  assert.match(speedText(d({ moves: 2, canvas: "ribbons", w: 7192 }), 1), / 2 whole runs per /);
  assert.match(speedText(d({ moves: 2, dir: "up" })), /^5\.3 px\/s at 80 px high · 2 tile heights per/);
  assert.equal(speedText(d({ seamless: false, moves: 1.23456 })), "53 px/s at 80 px high · 1.23 tiles per 30 s clip, so it jumps back at the end of each loop. Tick Seamless loop to fix that.");
});

test("build controls, clip lengths and the size text", () => {
  const d = (v: object) => normalizeDoc({ w: 1280, h: 80, layers: [], ...v });
  assert.equal(buildLabel(d({})), "Build static ribbon");
  assert.equal(buildLabel(d({ layers: [{ type: "text", anims: [{ type: "pulse" }] }] })), "Build animated ribbon");
  assert.equal(buildLabel(d({ layers: [{ type: "text", hidden: true, anims: [{ type: "pulse" }] }] })), "Build static ribbon");
  assert.equal(buildLabel(d({ layers: [{ type: "image", scroll: { mode: "still" } }] })), "Build static ribbon");
  assert.equal(buildLabel(d({ mode: "scrolling" })), "Build scrolling ribbon");
  assert.equal(buildLabel(d({ mode: "names" })), "Build names scroller");
  assert.equal(buildLabel(d({ canvas: "ribbons", ribbons: [{ w: 13408, h: 80 }] })), "Build 1 ribbon and send to Batch convert");
  assert.equal(buildLabel(d({ canvas: "ribbons", mode: "scrolling", ribbons: [{ w: 9, h: 8 }, { w: 9, h: 8 }] })), "Build 2 scrolling ribbons and send to Batch convert");
  assert.deepEqual(shownControls(d({})), { scroll: false, length: false, names: false });
  assert.deepEqual(shownControls(d({ fx: [{ type: "flash" }] })), { scroll: false, length: true, names: false });
  assert.deepEqual(shownControls(d({ mode: "scrolling" })), { scroll: true, length: true, names: false });
  assert.deepEqual(shownControls(d({ mode: "names" })), { scroll: false, length: false, names: true });
  assert.equal(lengthChoices(d({})).length, 9);
  assert.deepEqual(lengthChoices(d({ loop: 187, music: { path: "/a.wav" } })).at(-1), [187, "187 s (3:07)"]);
  assert.equal(sizeText(d({}), 0.75), "Tile 1280 × 80 px, background colour edge to edge · zoom 75%");
  assert.equal(sizeText(d({ canvas: "ribbons", w: 20576 }), 0.06, 1), "The whole run, 20,576 × 80 px · zoom 6%");
  assert.equal(sizeText(d({ canvas: "ribbons", w: 7192 }), 0.2, 3), "One of 3 repeats, 7,192 × 80 px · zoom 20%");
});

test("the preview clock plays from load, pauses, scrubs and starts near a moment", () => {
  const c = new DesignClock(1000);
  assert.equal(c.moment(3500, 30), 2.5);
  assert.equal(c.moment(1000 + 31_000, 30), 1);
  c.pause(4000, 30);
  assert.equal(c.moment(99_000, 30), 3);
  c.play(10_000);
  assert.equal(c.moment(11_000, 30), 4);
  c.scrub(12);
  assert.deepEqual([c.playing, c.moment(50_000, 10)], [false, 10], "a paused moment is limited to the clip");
  c.playNear(0, 0.1, 30);
  assert.equal(c.moment(0, 30), 0);
  c.playNear(0, 40, 30);
  assert.equal(c.moment(0, 30), 29.99);
});
