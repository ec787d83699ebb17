import assert from "node:assert/strict";
import { test } from "node:test";
import {
  displaySize, fadeMs, firstReady, loopOrder, nextStep, noteText, type OnAir, outputSize, placement, refreshRate,
  type View, wantedMedia,
} from "./rules";

const view = (over: Partial<View> = {}): View => ({
  ver: 3,
  closed: 0,
  cmd: { seq: 1, kind: "loop", index: 0 },
  show: {
    output: { w: 320, h: 180, fade: 0 },
    loop: [{ id: "a" }, { id: "b" }, { id: "c" }],
    cues: [{ id: "goal", mode: "once" }, { id: "fan", mode: "hold" }],
  },
  media: { a: "/m/a", c: "/m/c", goal: "/m/goal" },
  ...over,
});

test("the refresh rate is 1000 ÷ the median interval, to one decimal, once 60 are in", () => {
  const ms = (n: number, v: number) => Array.from({ length: n }, () => v);
  assert.equal(refreshRate(ms(59, 20), 0), 0);
  assert.equal(refreshRate(ms(60, 20), 0), 50);
  // The median is the middle of the sorted list at half the count, rounded down.
  assert.equal(refreshRate([...ms(30, 16), ...ms(31, 17)], 0), 58.8);
  assert.equal(refreshRate([...ms(61, 16.68), ...ms(59, 100)], 0), 60);
  assert.equal(refreshRate([...ms(60, 16.6), 1000, 1000], 0), 60.2);
  assert.equal(refreshRate(ms(60, 0), 49.9), 49.9);
});

test("the fade is clamped to 0..5 s in milliseconds; anything unreadable is a cut", () => {
  for (const [fade, ms] of [[2, 2000], [9, 5000], [0.25, 250], [-1, 0], [undefined, 0], ["2", 0], [NaN, 0]] as const) {
    assert.equal(fadeMs(fade), ms, String(fade));
  }
});

test("placement: pixel for pixel when the window holds the output, else the whole picture smaller", () => {
  assert.deepEqual(placement(1920, 1080, 1920, 1080, 1), { fits: true, scale: 1, win: { w: 1920, h: 1080 } });
  assert.deepEqual(placement(1920, 1080, 1280, 720, 1.5), { fits: true, scale: 1 / 1.5, win: { w: 1920, h: 1080 } });
  assert.deepEqual(placement(1920, 1080, 960, 800, 1), { fits: false, scale: 0.5, win: { w: 960, h: 800 } });
  assert.deepEqual(placement(320, 180, 200, 180, 1).scale, 0.625);
  assert.deepEqual(displaySize(683.5, 400.2, 2), { w: 1367, h: 800 });
  assert.deepEqual(outputSize(null), { w: 1920, h: 1080 });
  assert.deepEqual(outputSize(view({ show: { output: { w: 0, h: 80 } } })), { w: 1920, h: 1080 });
});

test("the note names the window and, when the picture is shrunk, both sizes", () => {
  const small = "The output is 1920 × 1080 but this window is 960 × 540 px, so the picture is shown smaller.";
  const cases: [boolean, boolean, boolean, string][] = [
    [true, false, true, "Browser window: drag it onto the output screen, then go full screen."],
    [true, true, false, `Browser window: drag it onto the output screen, then go full screen. ${small}`],
    [false, true, false, `Test window: not full screen. ${small}`],
    [false, false, false, small],
    [false, false, true, ""],
  ];
  for (const [browser, windowed, fits, text] of cases) {
    assert.equal(noteText(browser, windowed, fits, 1920, 1080, 960, 540), text);
  }
});

test("the loop walk wraps negative and large indices and skips clips that are not ready", () => {
  assert.deepEqual(loopOrder(0, 3), [0, 1, 2]);
  assert.deepEqual(loopOrder(-1, 3), [2, 0, 1]);
  assert.deepEqual(loopOrder(7, 3), [1, 2, 0]);
  assert.deepEqual(loopOrder(-4, 3), [2, 0, 1]);
  assert.deepEqual(loopOrder(5, 0), []);
  const v = view();
  assert.equal(firstReady(v, 1), 2);
  assert.equal(firstReady(v, 3), 0);
  assert.equal(firstReady(view({ media: {} }), 0), -1);
});

test("the first state: a cue pending at opening starts the loop at 0; a new seq is carried out", () => {
  const cue = view({ cmd: { seq: 4, kind: "cue", id: "goal" } });
  assert.deepEqual(nextStep(cue, 0, "black", null, 0), { do: "loop", index: 0, take: true });
  assert.deepEqual(nextStep(cue, 2, "loop", null, 0), { do: "command" });
  assert.deepEqual(nextStep(view(), 0, "black", null, 0), { do: "command" });
  assert.deepEqual(nextStep(view(), 1, "black", null, 0), { do: "none" });
});

test("later states: a clip ready during black starts the loop; a clip taken out of the show gives way", () => {
  const onAir: OnAir = { id: "a", kind: "loop", index: 0 };
  assert.deepEqual(nextStep(view(), 1, "loop", null, 2), { do: "loop", index: 2 });
  assert.deepEqual(nextStep(view({ media: {} }), 1, "loop", null, 2), { do: "none" });
  assert.deepEqual(nextStep(view(), 1, "loop", onAir, 1), { do: "none" });
  const gone = view({ show: { loop: [{ id: "b" }], cues: [] }, media: { b: "/m/b" } });
  assert.deepEqual(nextStep(gone, 1, "loop", onAir, 1), { do: "loop", index: 1 });
  // Still in the show though no longer ready: it plays on.
  assert.deepEqual(nextStep(view({ media: {} }), 1, "loop", onAir, 1), { do: "none" });
});

test("the players kept ready: every ready cue, the next ready loop item and the clip on air", () => {
  const v = view();
  assert.deepEqual([...wantedMedia(v, null, 0)].sort(), ["/m/a", "/m/goal"]);
  assert.deepEqual([...wantedMedia(v, { id: "a", kind: "loop", index: 0 }, 0)].sort(), ["/m/a", "/m/c", "/m/goal"]);
  assert.deepEqual([...wantedMedia(v, { id: "goal", kind: "cue", index: 0 }, 1)].sort(), ["/m/c", "/m/goal"]);
});
