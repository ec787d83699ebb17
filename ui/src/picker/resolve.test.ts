import assert from "node:assert/strict";
import { test } from "node:test";
import { tileRects } from "./drawing";
import { job as defaults, type JobSettings } from "./job";
import { boardsForJob, layoutLine, notUsed, sameAsLine, sharedWith, tagsLine } from "./resolve";
import type { Screen } from "./screen";

const hd = { width: 1920, height: 1080, fps: 25 };
const board = (extra: Partial<Screen> = {}): Screen => ({ venue: "V", screen: "Field", w: 1000, h: 80, on: true, ...extra });
const withJob = (extra: Partial<JobSettings>): JobSettings => ({ ...defaults, video: hd, ...extra });

test("layout line of a board, a mirror of the media engine's plan", () => {
  const cases: [string, Partial<Screen>, Partial<JobSettings>, string][] = [
    ["whole tiles", {}, {}, "7 whole tiles of 142px, with 3px of background at the start and 3px at the end."],
    ["exact fit", { w: 142 }, { fit: "center" }, "1 whole tile of 142px, an exact fit."],
    ["smart", { w: 200 }, {}, "Smart extend: the 142px design is rearranged to fill 200px."],
    ["cropped", { w: 100 }, { fit: "center" }, "The 142px tile is wider than the space, so it’s cropped to the middle."],
    ["edge to edge", {}, { fit: "cut" }, "8 tiles of 142px, the last one cut to 6px."],
    ["wrap", { content: "scrolling" }, { content: "scrolling" },
      "Seamless for scrolling: 7 copies edge to edge, stretched 0.6% to fit, so the right edge flows into the left."],
    ["names crawl never wraps", { content: "scrolling", w: 994 }, { content: "scrolling", namesCrawl: true },
      "7 whole tiles of 142px, an exact fit."],
    ["as is, same size", { w: 1920, h: 1080 }, { fit: "asis" }, "Kept as is: the video is already this size, so only the file type changes."],
    ["as is, stretched", { w: 1000, h: 480 }, { fit: "asis" },
      "Kept as is, scaled from 1920 × 1080 to 1000 × 480 (stretched 17% sideways, as it isn’t this screen’s shape)."],
    ["as is, squeezed a little", { w: 1900, h: 1080 }, { fit: "asis" },
      "Kept as is, scaled from 1920 × 1080 to 1900 × 1080 (squeezed 1.0% sideways, as it isn’t this screen’s shape)."],
    ["zones, per section", { gaps: [{ from: 450, to: 550 }] }, {},
      "1 blackout zone: each section gets its own whole tiles (3, 3), so no tile is split by a zone."],
    ["zones, joined", { gaps: [{ from: 450, to: 550 }] }, { content: "scrolling" },
      "1 blackout zone: it scrolls across as if the sections touched. 6 whole tiles of 142px, with 24px of background at the start and 24px at the end."],
    ["zones, wrap ending shortened", { gaps: [{ from: 450, to: 550 }], content: "scrolling" }, { content: "scrolling" },
      "1 blackout zone: it scrolls across as if the sections touched. Seamless for scrolling: 6 copies edge to edge, stretched 5.6% to fit."],
    ["zones, smart", { w: 400, gaps: [{ from: 0, to: 100, side: "right" }, { from: 10, to: 20 }] }, {},
      "2 blackout zones: smart extend fills each of the 2 sections on its own, so no artwork is split by a zone."],
    ["zones, a cropped section", { gaps: [{ from: 100, to: 900 }] }, { fit: "center" },
      "1 blackout zone: each section gets its own whole tiles (cropped, cropped), so no tile is split by a zone."],
  ];
  for (const [name, s, j, want] of cases) assert.equal(layoutLine(board(s), withJob(j)), want, name);
  assert.equal(layoutLine(board(), { ...defaults, video: null }), "Choose a video to see how it fits.");
});

test("tags line", () => {
  const j = withJob({ stripped: true });
  assert.equal(tagsLine(board({ fps: 50, len: 15, file: "both", tc: true, name: "TL-1" }), j),
    "50 fps · 15 s · MP4 + HAP · timecode · …_TL-1 · + 1920×1080 stripped");
  assert.equal(tagsLine(board({ w: 8092, h: 80, file: "mov+prores", content: "static", gaps: [{ from: 3783, to: 4309 }] }),
    withJob({ fps: "29.97", len: "own", stripped: true, stripStart: 100 })),
    "29.97 fps · video’s length · MOV + ProRes · + 1920×1080 stripped from 100 px · 1 blackout zone · non-scrolling videos only");
  assert.equal(tagsLine(board({ w: 20000, h: 200 }), j), "25 fps · 30 s · MP4 · too tall to strip");
  assert.equal(tagsLine(board({ tc: true }), withJob({ tc: "off", video: null, fps: "" })), "30 s · MP4");
});

test("boards for the job, and the boards not used", () => {
  const list: Screen[] = [
    board({ content: "scrolling" }), board({ screen: "B" }), board({ screen: "C", on: false }),
    { venue: "", screen: "", w: 3840, h: 15, on: true, slot: 1 }, { venue: "", screen: "", w: 640, h: 64, on: true, slot: 2 },
  ];
  const j = withJob({ content: "static" });
  assert.deepEqual(boardsForJob(list, j).map((s) => s.screen || s.slot), ["B", 2]);
  assert.equal(notUsed(list, j), 1);
  assert.equal(boardsForJob(list, { ...j, video: null }).length, 3);
});

test("boards that share an output read Same as", () => {
  const a = board();
  const b = board({ venue: "W" });
  const c = board({ venue: "X", name: "TL-1" });
  const d = board({ h: 96 });
  const j = withJob({});
  assert.deepEqual(sharedWith([a, b, c, d], j), [null, a, a, null]);
  assert.equal(sameAsLine(b, a, j), "Same as V Field, so they share one file.");
  assert.equal(sameAsLine(c, a, j), "Same as V Field: made once, then saved under this screen’s name too.");
  assert.equal(sameAsLine(b, a, withJob({ fileNames: "venue" })), "Same as V Field: made once, then saved under this screen’s name too.");
  assert.deepEqual(sharedWith([a, board({ gaps: [{ from: 0, to: 10 }] })], j), [null, null]);
});

test("layout drawing: tiles on the board, cut at the zones", () => {
  const j = withJob({});
  const whole = tileRects(board(), j)!;
  assert.deepEqual([whole.length, whole[0], whole[6]], [7, { x: 3, w: 142 }, { x: 855, w: 142 }]);
  // Scrolling content runs on across the zone: tiles after run column 450 land past it.
  const joined = tileRects(board({ gaps: [{ from: 450, to: 550 }] }), withJob({ content: "scrolling" }))!;
  assert.deepEqual(joined.slice(2, 5), [{ x: 308, w: 142 }, { x: 550, w: 142 }, { x: 692, w: 142 }]);
  assert.equal(tileRects(board({ w: 200 }), j), null); // smart extend
  assert.equal(tileRects(board({ w: 100 }), withJob({ fit: "center" })), null); // cropped
});
