import assert from "node:assert/strict";
import { test } from "node:test";
import { cabSummary, newBand, newRun } from "./cabs";
import { applyDefault, makeDefault, ticksEqualDefault } from "./defaults";
import { fullPicks, fullText, missingWarning, tickTiles, type FullLength } from "./fulllength";
import { defaultVenueKey, matches, tickVenue, venueChoices, venueGroups, venueTicks } from "./groups";
import { job as defaults } from "./job";
import type { Screen } from "./screen";
import { addSlots } from "./state";
import { newZone, zoneWarning, zoneWidth } from "./zones";

const at = (venue: string, screen: string, w: number, h: number, extra: Partial<Screen> = {}): Screen =>
  ({ league: "AFL", venue, screen, w, h, on: false, ...extra });

const full: FullLength = {
  name: "Full ribbon", suffix: "FULL", size: { w: 21392, h: 80 }, striped: { w: 7168, h: 240 }, rows: 3,
  tiles: [{ w: 8092, h: 80 }, { w: 4000, h: 80 }, { w: 8092, h: 80 }], note: "",
};

test("grouping, search and three-state venue ticks", () => {
  const list = addSlots([
    at("MCG", "Parapet", 8092, 80, { on: true }), at("MCG", "Halo", 4000, 80), { venue: "", screen: "Fan cam", w: 640, h: 64, on: false },
    at("Optus", "Field", 1920, 80, { league: "NRL" }),
  ]);
  const groups = venueGroups(list);
  assert.deepEqual(groups.map((g) => [g.league, g.venue, g.boards.length]),
    [["AFL", "MCG", 2], ["Other", "Other screens", 1], ["NRL", "Optus", 1]]);
  const defs = { MCG: [full] };
  const ticked: Record<string, boolean> = {};
  assert.deepEqual(venueTicks(groups[0], defs, ticked), { on: 1, total: 3, state: "some" });
  tickVenue(groups[0], defs, ticked, true);
  assert.deepEqual(venueTicks(groups[0], defs, ticked), { on: 3, total: 3, state: "all" });
  tickVenue(groups[0], defs, ticked, false);
  assert.deepEqual([venueTicks(groups[0], defs, ticked).state, ticked], ["none", {}]);

  const found = (q: string) => list.filter((s) => !s.slot && matches(s, q)).map((s) => s.screen);
  assert.deepEqual(found(" HALO "), ["Halo"]);
  assert.deepEqual(found("4000x80"), ["Halo"]);
  assert.deepEqual(found("1920 x 80"), ["Field"]);
  assert.deepEqual(found("other"), ["Fan cam"]);
});

test("full lengths: text, missing tiles and picks", () => {
  const list = [at("MCG", "Parapet", 8092, 80, { on: true }), at("MCG", "Halo", 4000, 80)];
  const defs = { MCG: [full] };
  assert.equal(fullText(full), "whole ribbon 21,392 × 80, delivered striped as 7,168 × 240 (3 rows) · made from the 8,092 × 80 and 4,000 × 80 tiles");
  assert.equal(missingWarning(full, list, "MCG", defaults), "⚠ Tick Halo (4,000 × 80) too: the Full ribbon is made from that tile.");
  assert.equal(missingWarning(full, [at("MCG", "Halo", 4000, 80)], "MCG", defaults),
    "⚠ Tick a 8,092 × 80 screen and Halo (4,000 × 80) too: the Full ribbon is made from those tiles.");
  assert.deepEqual(fullPicks(list, defs, { "MCG|Full ribbon": true }, defaults), []);
  tickTiles(full, list, "MCG");
  assert.equal(list[1].on, true);
  assert.equal(missingWarning(full, list, "MCG", defaults), "");
  assert.deepEqual(fullPicks(list, defs, { "MCG|Full ribbon": true }, defaults), [{ venue: "MCG", name: "Full ribbon" }]);
  // A tile board that takes only scrolling videos can't serve a static one.
  list[1].content = "scrolling";
  const staticJob = { ...defaults, video: { width: 1920, height: 1080, fps: 25 } };
  assert.deepEqual(fullPicks(list, defs, { "MCG|Full ribbon": true }, staticJob), []);
});

test("zones: a new zone, widths and warnings", () => {
  assert.deepEqual(newZone(1000), { from: 450, to: 550 });
  assert.deepEqual(newZone(200), { from: 75, to: 125 });
  assert.equal(zoneWidth({ from: 100, to: 0, side: "right" }, 1000), "100 px wide (900 to 1000 from the left)");
  assert.equal(zoneWidth({ from: 5, to: 5 }, 1000), "");
  const cases: [Screen["gaps"], string][] = [
    [[], ""],
    [[{ from: 100, to: 200 }, { from: 1000, to: 1200 }], "⚠ Blackout zone 2 is outside the 1000 px screen."],
    [[{ from: 500, to: 500 }], "⚠ Blackout zone 1 has no width."],
    [[{ from: 0, to: 1000 }], "⚠ The blackout zones cover the whole screen."],
  ];
  for (const [gaps, want] of cases) assert.equal(zoneWarning(1000, gaps), want);
});

test("cabinets: first runs and bands, and the summary", () => {
  assert.deepEqual(newRun(at("V", "Tall", 128, 256)), { n: 1, w: 128 });
  assert.deepEqual(newRun(at("V", "Ribbon", 1000, 80)), { n: 3, w: 320 });
  assert.deepEqual(newRun(at("V", "R", 1000, 80, { cabs: [{ n: 2, w: 500, mw: 50, mh: 40 }] })), { n: 1, w: 500, mw: 50, mh: 40 });
  assert.deepEqual(newBand(at("V", "Big", 960, 300, { cabs: [{ n: 3, w: 320 }] })), { n: 1, h: 300 });
  assert.deepEqual(newBand(at("V", "Big", 960, 300, { cabs: [{ n: 3, w: 320, h: 100 }] })), { n: 3, h: 100 });
  const cases: [Partial<Screen>, string][] = [
    [{ cabs: [{ n: 2, w: 500 }] }, "2 cabinets, 1,000 px: they fill the screen’s LED exactly."],
    [{ cabs: [{ n: 3, w: 320, h: 0 }] }, "⚠ 3 cabinets add up to 960 px, 40 px short of the screen’s LED (1,000 px)."],
    [{ cabs: [{ n: 2, w: 500, h: 40 }] }, "4 cabinets, 1,000 px: they fill the screen’s LED exactly."],
    [{ cabs: [{ n: 2, w: 500 }], cabRows: [{ n: 1, h: 48 }, { n: 2, h: 24 }] },
      "⚠ 6 cabinets, 1,000 px: they fill the screen’s LED exactly. The rows add up to 96 px, 16 px more than its height (80 px)."],
    [{ cabs: [{ n: 1, w: 900 }], gaps: [{ from: 0, to: 100 }] },
      "1 cabinets, 900 px: they fill the screen’s LED exactly. Left to right; a cabinet that won’t fit before a blackout zone starts after it."],
  ];
  for (const [extra, want] of cases) assert.equal(cabSummary(at("V", "S", 1000, 80, extra)), want);
});

test("my default: made, applied and compared", () => {
  const list = addSlots([at("MCG", "Parapet", 8092, 80, { on: true }), at("MCG", "Halo", 4000, 80)]);
  list[2].on = true;
  const defs = { MCG: [full] };
  const d = makeDefault(list, { "MCG|Full ribbon": true });
  assert.deepEqual(d, { screens: ["afl|mcg|parapet"], full: ["MCG|Full ribbon"] });
  list[1].on = true;
  assert.equal(ticksEqualDefault(list, defs, { "MCG|Full ribbon": true }, d), false);
  const ticked = applyDefault(list, { ...d, screens: [...d.screens, "afl|gone|board"], full: [...d.full, "Gone|X"] });
  assert.deepEqual(list.map((s) => s.on), [true, false, false, false, false]);
  assert.equal(ticksEqualDefault(list, defs, ticked, { ...d, screens: [...d.screens, "afl|gone|board"] }), true);
});

test("venue choices of the other sections", () => {
  const list = addSlots([at("MCG", "Parapet", 8092, 80), at("MCG", "Halo", 4000, 80, { on: true }), at("Optus", "Field", 1920, 80, { league: "" })]);
  list[3].w = 3840;
  list[3].h = 15;
  list[3].on = true;
  assert.deepEqual(venueChoices(list).map((c) => [c.key, c.label, c.screens.length]),
    [["ticked", "The screens ticked in the converter", 1], ["AFL|MCG", "MCG (AFL)", 2], ["|Optus", "Optus", 1]]);
  assert.equal(defaultVenueKey(list, { screens: ["|optus|field"], full: [] }), "|Optus");
  assert.equal(defaultVenueKey(list, null), "AFL|MCG");
});
