import assert from "node:assert/strict";
import { test } from "node:test";
import { filesHint, overallFraction, percentOf, progressTitle, stepLine, timeLine, type OutputState } from "./progress";

const out = (o: Partial<OutputState>): OutputState => ({ size: { w: 1920, h: 80 }, path: "", progress: 0, status: "waiting", ...o });

test("overall fraction weighs each output", () => {
  const cases: [string, OutputState[], number][] = [
    ["3 done and 1 half way", [out({ weight: 3, status: "done" }), out({ weight: 1, status: "running", progress: 0.5 })], 87],
    ["an error counts as finished", [out({ status: "error" }), out({})], 50],
    ["no weight counts 1", [out({ status: "done", progress: 1 }), out({ weight: 0, progress: 0.5 })], 75],
    ["at most 100", [out({ status: "running", progress: 1.4 })], 100],
    ["no outputs", [], 0],
    ["0.29 is not 28", [out({ status: "running", progress: 0.29 })], 29],
  ];
  for (const [name, outs, want] of cases) assert.equal(percentOf(overallFraction(outs)), want, name);
});

test("time so far and time left", () => {
  const cases: [number, number, string][] = [
    [10000, 0.25, "10 s so far · about 30 s left"],
    [60000, 0.1, "1 min 00 s so far · about 9 min left"],
    [2000, 0.5, "2 s so far"],
    [30000, 0.02, "30 s so far"],
    [100000, 0.99, "1 min 40 s so far · about 5 s left"],
    [40000, 0.32, "40 s so far · about 85 s left"],
    [40000, 0.3, "40 s so far · about 2 min left"],
    [125000, 0.5, "2 min 05 s so far · about 2 min left"],
  ];
  for (const [ms, f, want] of cases) assert.equal(timeLine(ms, f), want);
});

test("title, step line and hint follow the current output", () => {
  const outs = [
    out({ status: "done", screens: ["MCG North"] }),
    out({ status: "running", progress: 0.426, stage: "Rendering whole tiles", source: "a.mp4", screens: ["SCG East", "SCG West"] }),
    out({ size: { w: 640, h: 48 } }),
  ];
  assert.equal(progressTitle(outs), "Making file 2 of 3: a.mp4 → SCG East, SCG West");
  assert.equal(stepLine(outs[1]), "Rendering whole tiles · 42% of this file");
  assert.equal(progressTitle([out({ status: "done" })]), "Starting…");
  assert.equal(filesHint({ running: true, outputs: outs }), "1 of 3 done");
  assert.equal(filesHint({ running: false, outputs: [outs[0], out({ status: "error" })], started: 1000, finished: 76000 }), "1 of 2 made in 1 min 15 s, some failed");
  assert.equal(filesHint({ running: false, outputs: [outs[0]] }), "1 of 1 made");
});
