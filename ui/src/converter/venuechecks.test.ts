import assert from "node:assert/strict";
import { test } from "node:test";
import { job as defaults, type JobSettings } from "../picker/job";
import type { Screen } from "../picker/screen";
import { specHead, specItems, specLines, type Facts } from "./venuechecks";

const board = (b: Partial<Screen>): Screen => ({ venue: "MCG", screen: "North", w: 1920, h: 80, on: true, ...b });
const video = (v: Partial<Facts>): Facts => ({ fps: 25, height: 80, duration: 10, ...v });
const settings = (j: Partial<JobSettings>): JobSettings => ({ ...defaults, video: { width: 1920, height: 80, fps: 25 }, ...j });

test("spec checks of a board", () => {
  const cases: [string, Partial<Screen>, Partial<Facts>, Partial<JobSettings>, string[]][] = [
    ["a matching board", { fps: 25, len: 30 }, {}, {}, []],
    ["double rate", { fps: 50 }, {}, {}, ["note: Frame rate: the video is 25 fps and the spec is 50 fps, so each frame shows 2 times. That’s fine, but a 50 fps version would move more smoothly."]],
    ["half rate", { fps: 25 }, { fps: 50 }, {}, ["note: Frame rate: the video is 50 fps and the spec is 25 fps, so some frames are dropped. Usually fine."]],
    ["uneven rate", { fps: 29.97 }, {}, {}, ["warn: Frame rate: the video is 25 fps but the spec is 29.97 fps. That doesn’t divide evenly, so movement may judder. Ask for a 29.97 fps version if you can."]],
    ["rate setting against the spec", { fps: 50 }, { fps: 50 }, { fps: "25" }, ["warn: Frame rate setting: files will be 25 fps, but the spec is 50 fps. Choose “Venue spec” under Frame rate to match."]],
    ["a short video", {}, { height: 64 }, {}, ["warn: Height: the video is 64 px tall but the screen is 80 px, so it’s enlarged 25% and may look soft. Ask for a 80 px tall version."]],
    ["within 1% of the height", {}, { height: 79.5 }, {}, []],
    ["length setting against the spec", { len: 15 }, {}, { len: "20" },
      ["warn: Length setting: files will be 20 s, but the spec is 15 s. Choose “Venue spec” under Length to match."]],
    ["a long video is cut", {}, { duration: 40.25 }, {}, ["warn: Length: the video is 40.25 s but the files are 30 s, so the last 10.3 s is cut off."]],
    ["a loop that doesn't divide", {}, { duration: 12 }, {}, ["note: Length: the 12 s video doesn’t divide into 30 s, so the file ends part-way through its 3th play."]],
    ["the video's own length", { len: 15 }, { duration: 40 }, { len: "own" }, []],
  ];
  for (const [name, b, v, j, want] of cases) {
    const got = specLines(board(b), settings(j), video(v)).map((l) => (l.warning ? "warn: " : "note: ") + l.text);
    assert.deepEqual(got, want, name);
  }
});

test("the spec box merges equal texts, warnings first", () => {
  const boards = [board({ fps: 50 }), board({ screen: "South", h: 96 }), board({ venue: "", screen: "", slot: 1, w: 640, h: 96 })];
  const items = specItems(boards, settings({}), video({}));
  assert.deepEqual(items.map((i) => [i.warning, i.boards]), [
    [true, ["MCG South", "Custom 640 × 96"]],
    [false, ["MCG North"]],
  ]);
  assert.equal(specHead(items), "⚠ 1 thing in this video doesn’t match the ticked screens’ specs");
  assert.equal(specHead([...items, { ...items[0], text: "other" }]), "⚠ 2 things in this video don’t match the ticked screens’ specs");
  assert.equal(specHead(items.slice(1)), "✓ This video suits the specs of every ticked screen (frame rate, height and length)");
});
