import assert from "node:assert/strict";
import { test } from "node:test";
import { job as defaults } from "../picker/job";
import type { Screen } from "../picker/screen";
import { createText, mainLine, outputCount, secondLine, type SummaryFacts } from "./summary";

const board = (b: Partial<Screen>): Screen => ({ venue: "MCG", screen: "North", w: 1920, h: 80, on: true, ...b });

test("outputs are the distinct target and file-name keys plus the full lengths", () => {
  const job = { ...defaults, video: { width: 1920, height: 80, fps: 25 } };
  const same = [board({}), board({ screen: "South" }), board({ venue: "SCG", screen: "" })];
  assert.equal(outputCount(same, job, 0), 1);
  assert.equal(outputCount(same, { ...job, fileNames: "venue" }, 0), 3);
  assert.equal(outputCount([...same, board({ name: "TL-1" }), board({ fps: 50 })], job, 2), 5);
  assert.equal(createText(0, 0, true), "Create videos");
  assert.equal(createText(3, 1, false), "Create 1 video");
  assert.equal(createText(3, 2, true), "Create 2 videos + preview");
});

test("summary lines", () => {
  const boards = ["A", "B", "A", "C", "D", "E"].map((venue) => board({ venue }));
  const facts: SummaryFacts = { following: false, hasSource: true, boards, fullLengths: 1, outputs: 4, missing: "⚠ Tick Bank (1,380 × 48) too: the Full length is made from that tile.", warnings: 2 };
  assert.equal(mainLine(facts), "6 screens + 1 full length · 4 files");
  assert.equal(secondLine(facts), "⚠ Tick Bank (1,380 × 48) too: the Full length is made from that tile. · ⚠ 2 spec warnings (see Video above) · A, B, C, D and 1 more");
  assert.equal(secondLine({ ...facts, following: true }), "A, B, C, D and 1 more");
  assert.equal(mainLine({ ...facts, following: true }), "Making your videos…");
  assert.equal(mainLine({ ...facts, hasSource: false }), "Choose a video to start");
  assert.equal(mainLine({ ...facts, boards: [] }), "Tick the screens you need");
  assert.equal(secondLine({ ...facts, missing: "", warnings: 0, boards: [board({ venue: "", screen: "", w: 640, h: 96, slot: 1 })] }), "640 × 96");
});
