import assert from "node:assert/strict";
import { test } from "node:test";
import { MusicReader } from "./beats";
import { normalizeDoc } from "./doc";
import { fxPlan, fxTiming, meterBand, type FxOp, type FxView } from "./fxplan";
import { fxTable, fxTypes } from "./fxtypes";
import type { DesignFx } from "./types";

const doc = normalizeDoc({ w: 1000, h: 80, loop: 30 });
const view = (t: number, over: Partial<FxView> = {}): FxView =>
  ({ PW: 1000, PH: 80, t, X: 1, Y: 1, sections: [{ dx: 0, dw: 1000, pw: 0, ww: 1000 }], RL: 1000, ...over });
const plan = (fx: DesignFx, t: number, over: Partial<FxView> = {}, d = doc) => fxPlan(fx, d, view(t, over), new MusicReader(d, null));

test("the effect table: 26 types; music types last the whole clip", () => {
  assert.equal(fxTypes.length, 26);
  assert.ok(fxTypes.filter((t) => fxTable[t].group !== "set").every((t) => fxTable[t].defaults.dur === 0));
});

test("timing: a fade out ends the clip; dur 0 runs to the end", () => {
  assert.deepEqual(fxTiming({ type: "fadeout" }, 30), { s: 29, g: 1 });
  assert.deepEqual(fxTiming({ type: "fadeout", start: 10, dur: 0 }, 30), { s: 10, g: 30 });
  assert.deepEqual(fxTiming({ type: "flash" }, 30), { s: 0, g: 0.6 });
  const fade = { type: "fadeout" };
  assert.deepEqual([28.99, 29, 29.5, 29.999].map((t) => plan(fade, t).length), [0, 1, 1, 1]);
  assert.equal((plan(fade, 29.5)[0] as { alpha: number }).alpha, 0.125);
  assert.deepEqual(plan({ type: "flash", off: true }, 0.1), [], "switched off");
});

test("beat effects: pump waits for the first beat, strobe hits only on kicks", () => {
  const late = normalizeDoc({ loop: 30, tempo: { bpm: 120, first: 1 } });
  assert.deepEqual(plan({ type: "beatpump" }, 0.5, {}, late), [], "before the first beat");
  assert.deepEqual(plan({ type: "beatpump" }, 1.25, {}, late), [{ op: "fill", color: "#000000", alpha: 0.6 * (1 - 0.25), mode: undefined }]);
  assert.equal(plan({ type: "beatstrobe" }, 1.01, {}, late).length, 1);
  assert.deepEqual(plan({ type: "beatstrobe" }, 1.3, {}, late), [], "between kicks");
  const flash = plan({ type: "beatflash" }, 0, {}, doc)[0] as { alpha: number; mode: string };
  assert.deepEqual([flash.alpha, flash.mode], [0.7, "lighter"], "120 BPM from 0 s without music or tempo");
});

test("a sweep every 4 s in 30 s runs every 3.75 s and wraps", () => {
  const sweep = { type: "sweep" };
  const bands = (t: number) => plan(sweep, t).map((o) => +(o as { x0: number }).x0.toFixed(6));
  assert.deepEqual(bands(1), bands(1 + 3.75));
  const lit = (t: number) => plan(sweep, t).reduce((sum, o) => sum + (o.op === "band" ? Math.max(0, Math.min(o.x1, 1000) - Math.max(o.x0, 0)) : 0), 0);
  assert.ok(lit(30 - 1e-9) < 1e-3 && lit(0) < 1e-3 && lit(1) > 10, "the light is off the run where the phase wraps");
  const two: FxOp[][] = [0, 1].map((r) => plan({ type: "beatsweep" }, 0.25,
    { PW: 500, RL: 1000, sections: [{ dx: 0, dw: 500, pw: r * 500, ww: 500 }] }));
  const cut = (ops: FxOp[]) => ops.map((o) => o.op === "band" && [o.x0, o.x1]);
  const [a, b] = two.map(cut);
  assert.deepEqual(a.concat(b).length, 2, "the light straddles both ribbons");
  assert.ok(Math.abs((a[0] as number[])[0] - 500 - (b[0] as number[])[0]) < 1e-9, "it enters the second where it leaves the first");
});

test("level meter bars mirror the spectrum; glitch stays bounded", () => {
  assert.deepEqual(Array.from({ length: 32 }, (_, i) => meterBand(i, 16)),
    [...Array.from({ length: 16 }, (_, i) => 15 - i), ...Array.from({ length: 16 }, (_, i) => i)]);
  const bars = plan({ type: "levelmeter" }, 0.01).filter((o) => o.op === "rect" && o.color !== "#ffffff");
  assert.ok(bars.length > 1 && bars.slice(0, -1).every((o) => o.op === "rect" && Math.abs(o.w - 0.76 * 80) < 1e-9));
  const wild = plan({ type: "glitch", amount: 1e9 }, 0.1);
  assert.ok(wild.length <= 2 * (2 + 1000 / 12), `${wild.length} operations`);
  const shake = plan({ type: "shake", amount: 10 }, 0.5, { X: 0.5, Y: 0.5 })[0] as { dx: number; dy: number };
  assert.ok(Math.abs(shake.dx) <= 5 && Math.abs(shake.dy) <= 2.5, "the shake scales with the picture");
});
