import assert from "node:assert/strict";
import { test } from "node:test";
import { animStateWith } from "./anim";
import { animTable, animTypes } from "./animtypes";
import { MusicReader } from "./beats";
import { normalizeDoc } from "./doc";
import { hash01 } from "./easing";
import { normalizeLayer } from "./layer";
import type { LayerAnim } from "./types";

const reader = (over: object = {}) => new MusicReader(normalizeDoc({ loop: 30, ...over }), null);
const layer = (anims: LayerAnim[], more: object = {}) => normalizeLayer({ type: "shape", w: 100, h: 40, anims, ...more });
const at = (anims: LayerAnim[], t: number, m = reader(), more: object = {}) => animStateWith(layer(anims, more), t, m);

test("the animation table: 39 types, each with a kind and a name", () => {
  assert.equal(animTypes.length, 39);
  const kinds = animTypes.map((t) => animTable[t].kind);
  assert.deepEqual(["in", "out", "loop", "move", "react"].map((k) => kinds.filter((x) => x === k).length), [9, 5, 14, 1, 10]);
});

test("ways in and out: hidden before a fade in, whole after it, off once a way out ends", () => {
  const fade = [{ type: "fadein", start: 2 }];
  assert.ok(at(fade, 0).off && at(fade, 1.99).off, "hidden before its start");
  assert.ok(at(fade, 2.5).a > 0 && at(fade, 2.5).a < 1);
  assert.deepEqual([at(fade, 3).a, at(fade, 3).off, at(fade, 10).a], [1, false, 1]);
  const out = [{ type: "fadeout", start: 29.5 }];
  assert.ok(!at(out, 29.9).off && at(out, 29.9).a > 0, "a way out past the clip's end never finishes");
  assert.ok(at([{ type: "zoomout", start: 1 }], 2).off);
  const slide = at([{ type: "slidein", dir: "left", dist: 50 }], 0);
  assert.equal(slide.dx, -50, "a slide from the left starts its distance away");
  assert.equal(at([{ type: "move", start: 1, dur: 2, dx: 200, dy: -20 }], 5).dx, 200, "a move stays moved");
  assert.equal(at([{ type: "flipout", start: 0, dur: 1, axis: "x" }], 0.5).tx, -90 * (1 - (1 - 0.5 ** 3)));
});

test("typein counts code points", () => {
  const st = at([{ type: "typein", dur: 2 }], 1, reader(), { type: "text", text: "Ünited 🏆 won" });
  assert.equal(st.chars, 10, "floor(0.875 × 12)");
});

test("repeating kinds: snapped periods, strobe changes, glows and pulses combined", () => {
  const pulse = (t: number) => at([{ type: "pulse", every: 7, dur: 0 }], t).sx;
  assert.equal(pulse(7.5), 1, "every 7 s becomes every 7.5 s in a 30 s clip");
  assert.ok(Math.abs(pulse(3.75) - 1.1) < 1e-12);
  const changes = (rate: number, loop: number) => {
    const m = reader({ loop, tc: { on: true } });
    const offs = Array.from({ length: loop * 200 }, (_, i) => at([{ type: "strobe", rate, dur: 0 }], (i + 0.5) / 200, m).off);
    return offs.filter((o, i) => o !== offs[(i + 1) % offs.length]).length;
  };
  assert.equal(changes(8, 10), 160);
  assert.equal(changes(0.05, 10), 2, "at 0.05 a second it flashes once a clip");
  const glows = at([{ type: "glow", amount: 10, every: 2, dur: 0 }, { type: "glow", amount: 30, every: 2, dur: 0 }], 1);
  assert.equal(glows.glow, 30, "the larger glow at the top of the wave");
  const pulses = at([{ type: "pulse", amount: 10, every: 2, dur: 0 }, { type: "pulse", amount: 20, every: 2, dur: 0 }], 1);
  assert.ok(Math.abs(pulses.sx - 1.1 * 1.2) < 1e-12, "two pulses multiply");
  assert.equal(at([{ type: "pulse", start: 5, dur: 2 }], 8).sx, 1, "inactive after its length");
});

test("music kinds on the set tempo: beatswap alternates, flashes decay", () => {
  const m = reader();
  const swap = (shift: number, t: number) => at([{ type: "beatswap", nth: 2, shift }], t, m).off;
  const shown = [0.1, 0.6, 1.1, 1.6].map((t) => [swap(0, t), swap(1, t)]);
  assert.deepEqual(shown, [[false, true], [true, false], [false, true], [true, false]]);
  const flash = (t: number) => at([{ type: "beatflash" }], t, m).flash;
  assert.equal(flash(0.5), 0.8, "a beat flashes at the amount");
  assert.equal(flash(0.8), 0, "gone after its decay");
  assert.equal(at([{ type: "beatcolour" }], 0.1, m).hue, 0.01, "the first colour is never 0");
  assert.equal(at([{ type: "beatcolour" }], 0.6, m).hue, 137.5);
  const fade = (t: number) => at([{ type: "levelfade", amount: 80 }], t, m).a;
  assert.deepEqual([fade(0.5), +fade(0.98).toFixed(9)], [1, 0.2], "loud on the beat, faded when quiet");
});

test("hash01: the double-precision product reduced to 32 bits", () => {
  const cases: [number, number, number][] = [
    [0, 0, 0], [1, 0, 0.5081244604662061], [0, 1, 0.7682745561469346], [5, 3, 0.929922524606809],
    [12345, 10, 0.2224769564345479], [99999, 7, 0.9698753526899964], [-3, 4, 0.8895377349108458],
  ];
  for (const [i, j, want] of cases) assert.equal(hash01(i, j), want, `hash01(${i}, ${j})`);
});
