import assert from "node:assert/strict";
import { test } from "node:test";
import type { Screen } from "../picker/screen";
import { coverage, factsLine, listed, mergeFiles, setMake, setTicked, toMake, verdict, type BatchFile } from "./files";
import { startBody } from "./request";

const board = (screen: string, w: number, h: number, extra: Partial<Screen> = {}): Screen =>
  ({ league: "AFL", venue: "Arena", screen, w, h, on: false, ...extra });

const file = (name: string, extra: Partial<BatchFile> = {}): BatchFile =>
  ({ path: "/v/" + name, name, w: 13408, h: 80, fps: 50, duration: 30, screens: [], ...extra });

const boards = [board("East", 13408, 80, { fps: 50 }), board("West", 13408, 80, { fps: 25 }),
  board("Ring", 1920, 80, { content: "scrolling" }), board("", 768, 64, { name: "TL-1" })];

test("a file matching two same-size boards covers both; a repeated problem shows once", () => {
  const rate = "It’s 50 fps; West needs 25 fps.";
  const f = listed(file("Promo.mp4", { screens: [0, 1], problems: [rate, rate] }));
  assert.equal(f.ticked, false, "a file with problems starts unticked");
  assert.deepEqual(verdict(f, boards), {
    kind: "problems", head: "⚠ Doesn’t meet the spec", problems: [rate],
    tail: "Tick it to make it anyway, at the venue’s frame rate and length.",
  });
  setTicked(f, true);
  assert.equal((verdict(f, boards) as { tail: string }).tail, "Ticked: it will be made at the venue’s frame rate and length.");
  assert.deepEqual(coverage([f], boards), [["Promo.mp4"], ["Promo.mp4"], [], []]);
  assert.equal(factsLine(f, boards), "13408 × 80 · 50 fps · 30 s → East, West");
});

test("verdicts of a good, an unreadable and a foreign file", () => {
  const good = listed(file("Good.mp4", { screens: [0], fps: 29.97002997, duration: 15.0049 }));
  assert.equal(good.ticked, true);
  assert.deepEqual(verdict(good, boards), { kind: "meets", text: "✓ Meets the spec" });
  assert.equal(factsLine(good, boards), "13408 × 80 · 29.97 fps · 15 s → East");

  const bad = listed(file("Gone.mp4", { w: 0, h: 0, error: "File not found" }));
  assert.equal(bad.ticked, false);
  assert.deepEqual(verdict(bad, boards), { kind: "error", text: "✗ File not found" });

  const size = "It’s 640 × 64, which isn’t one of this venue’s screens (13408 × 80, 1920 × 80, 768 × 64).";
  const foreign = listed(file("Logo.mp4", { w: 640, h: 64, problems: [size] }));
  const v = verdict(foreign, boards);
  assert.equal(foreign.ticked, false);
  assert.deepEqual(v, {
    kind: "foreign", text: "✗ " + size,
    choices: [{ pos: 0, label: "East (13408 × 80)", on: false }, { pos: 1, label: "West (13408 × 80)", on: false },
      { pos: 3, label: "TL-1 (768 × 64)", on: false }],
    note: "It’s laid out for each screen like the converter’s Automatic layout, at the screen’s frame rate and length."
      + " It doesn’t scroll, so only the non-scrolling screens are listed.",
  });
  setMake(foreign, [3], boards);
  assert.equal((verdict(foreign, boards) as { text: string }).text, "Not this venue’s size, so it’s converted. " + size);
  assert.deepEqual(coverage([foreign], boards), [[], [], [], ["Logo.mp4 (converted)"]]);
});

test("a static file at a venue of scrolling boards gets no boxes and says so", () => {
  const ring = [board("Ring", 1920, 80, { content: "scrolling" }), board("Bowl", 3840, 80, { content: "scrolling" })];
  const f = listed(file("Still.mp4", { w: 640, h: 64 }));
  assert.deepEqual(verdict(f, ring), { kind: "foreign", text: "✗ ", choices: [],
    note: "This venue has no screens for non-scrolling videos." });
  setMake(f, [0, 1], ring);
  assert.deepEqual([f.make, f.ticked], [[], false], "unsuitable boards can't be chosen");
  const moving = listed(file("Crawl.mp4", { w: 640, h: 64, scrolling: true }));
  assert.equal((verdict(moving, ring) as { note: string }).note,
    "It’s laid out for each screen like the converter’s Automatic layout, at the screen’s frame rate and length.");
});

test("Make it for: choosing ticks the file, unticking every box or the file forgets the boards", () => {
  const f = listed(file("Logo.mp4", { w: 640, h: 64 }));
  setMake(f, [1, 0, 1, 2], boards);
  assert.deepEqual([f.make, f.ticked], [[0, 1], true], "the scrolling-only board is left out");
  setMake(f, [], boards);
  assert.deepEqual([f.make, f.ticked], [[], false]);
  setMake(f, [3], boards);
  setTicked(f, false);
  assert.deepEqual([f.make, f.ticked], [[], false]);
  assert.deepEqual(toMake([f]), []);
});

test("added files replace those of the same path; the start body has one item per ticked file with boards", () => {
  let list = mergeFiles([], [file("A.mp4", { screens: [0] }), file("B.mp4", { w: 640, h: 64, scrolling: true })]);
  setMake(list[1], [0], boards);
  list = mergeFiles(list, [file("C.mp4", { error: "File not found" }), file("A.mp4", { screens: [0, 1] })]);
  assert.deepEqual(list.map((f) => [f.name, f.screens, f.ticked]),
    [["A.mp4", [0, 1], true], ["B.mp4", [], true], ["C.mp4", [], false]]);

  const body = startBody(list, boards, { folder: "", options: { format: "mp4" }, stripped: true, stripStart: 12, fullLength: false });
  assert.deepEqual(body, {
    folder: "Lumastrider batch",
    items: [{ path: "/v/A.mp4", screens: [boards[0], boards[1]] },
      { path: "/v/B.mp4", screens: [boards[0]], convert: true, content: "scrolling" }],
    options: { format: "mp4" }, timecode: "", stripped: true, stripStart: 12, fullLength: false,
  });
});
