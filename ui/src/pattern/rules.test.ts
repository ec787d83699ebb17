import assert from "node:assert/strict";
import { test } from "node:test";
import type { FullLength } from "../picker/fulllength";
import type { Screen } from "../picker/screen";
import { patternBody } from "./body";
import { caption } from "./captions";
import { goLabel, goNote, hapNote, startCheck } from "./checks";
import { fullsOffered, patternGroups, patternSecs } from "./groups";
import type { Kind } from "./kinds";
import { bigScreenWarning, clampNote, ownHeight, ownLength, ownWidth } from "./own";
import { defaultPattern, readPattern, type PatternSettings } from "./settings";
import { chooseVenue, patternVenues } from "./venues";

const settings = (over: Partial<PatternSettings> = {}): PatternSettings => ({ ...defaultPattern(), ...over });
const board = (venue: string, screen: string, w: number, h: number, more: Partial<Screen> = {}): Screen =>
  ({ league: "AFL", venue, screen, w, h, on: true, ...more });

test("the pattern sent carries the settings its kind uses", () => {
  const p = settings({ modW: 79.6, modH: 80.4, cabW: -2.2, cabH: 3.5, mapSecs: -1, stepSecs: -4, colSecs: -1, moveSecs: 7, tcStart: " 01:00:00:00 ", badge: false });
  const cases: [Kind, object][] = [
    ["modules", { kind: "modules", moduleW: 80, moduleH: 80, cabW: 0, cabH: 4, mapSecs: 0, noBadge: true }],
    ["grid", { kind: "grid", moduleW: 80, moduleH: 80, cabW: 0, cabH: 4, mapSecs: 0, noBadge: true }],
    ["deadpixel", { kind: "deadpixel", stepSecs: 0, noBadge: true }],
    ["uniform", { kind: "uniform", stepSecs: 0, noBadge: true }],
    ["test", { kind: "test", colours: ["red", "green", "blue"], colourSecs: 0, moveSecs: 7, noBadge: true }],
    ["sync", { kind: "sync", mapSecs: 0, tcStart: "01:00:00:00", noBadge: true }],
    ["grey", { kind: "grey", mapSecs: 0, tcStart: "", noBadge: true }],
    ["slate", { kind: "slate", mapSecs: 0, tcStart: "", noBadge: true }],
  ];
  for (const [type, want] of cases) assert.deepEqual(patternBody({ ...p, type }), want, type);
  // The plain fields never carry the badge, whatever the box says.
  assert.equal(patternBody(settings({ type: "deadpixel", badge: true })).noBadge, true);
  assert.equal(patternBody(settings({ type: "grey", badge: true })).noBadge, false);
});

test("stored settings are read back safely: an unknown type opens as test", () => {
  assert.equal(readPattern({ type: "plasma" }).type, "test");
  assert.equal(readPattern({ type: "GRID" }).type, "test");
  assert.equal(readPattern({ type: "grid" }).type, "grid");
  assert.deepEqual(readPattern(null), defaultPattern());
  const p = readPattern({ colours: ["white", "pink", "red"], modW: "80", off: { "a|b|1x2": true, "c|d|1x2": "yes" }, own: [{ screen: "X", w: 64, h: 32 }, "junk"] });
  assert.deepEqual(p.colours, ["red", "white"]);
  assert.equal(p.modW, 80);
  assert.deepEqual(p.off, { "a|b|1x2": true });
  assert.deepEqual(p.own, [{ venue: "", screen: "X", w: 64, h: 32, on: true }]);
});

test("start checks, in order, one case per message", () => {
  const cases: [Partial<PatternSettings>, number, string][] = [
    [{ type: "grid", modW: 0 }, 0, "Tick at least one screen."],
    [{ type: "modules", modW: 0 }, 1, "Enter the LED module’s width and height in pixels."],
    [{ type: "grid", cabW: 4, cabH: 0 }, 1, "Enter how many modules across and down make one cabinet, or leave both empty."],
    [{ type: "grid", cabW: 4, cabH: 2 }, 1, ""],
    [{ type: "sync", tcStart: "10:00:00" }, 1, "The timecode should look like 10:00:00:00."],
    [{ type: "sync", tcStart: "1;2.3:04" }, 1, ""],
    [{ type: "sync", tcStart: " " }, 1, ""],
    [{ type: "test", colours: [], moveSecs: 0 }, 1, "Tick a colour or give the moving test some seconds."],
    [{ type: "test", colSecs: 0, moveSecs: 0 }, 1, "Tick a colour or give the moving test some seconds."],
    [{ type: "test", colours: [], moveSecs: 3 }, 1, ""],
  ];
  for (const [over, files, want] of cases) assert.equal(startCheck(settings(over), files), want, JSON.stringify(over));
  assert.equal(goLabel(1), "Make the test pattern");
  assert.equal(goLabel(3), "Make 3 test patterns");
  assert.equal(goNote(true, "Tick at least one screen.", ""), "Making your files…");
});

test("the HAP note names the first screen of each group whose size doesn't divide by 4, unless HAP is alone", () => {
  const g = patternGroups([board("V", "A", 642, 80), board("V", "B", 640, 80), board("V", "C", 640, 82)], [], settings({ type: "grey" })).screens;
  assert.equal(hapNote(["mp4", "hap"], g), "No HAP for A, C: HAP needs sizes that divide by 4.");
  assert.equal(hapNote(["hap"], g), "");
  assert.equal(hapNote(["mp4"], g), "");
});

test("grouping follows the files the program makes", () => {
  const cabs = [{ n: 2, w: 320 }];
  const list = [
    board("Arena", "North", 640, 80), board("Arena", "South", 640, 80),
    board("Park", "North", 640, 80, { cabs }), board("Park", "South", 640, 80, { cabs }),
    board("Arena", "Zoned", 640, 80, { gaps: [{ from: 200, to: 300 }] }),
    board("Arena", "Tagged", 640, 80, { name: "TL-1" }),
    board("Arena", "Fast", 640, 80, { fps: 60 }), board("Arena", "Long", 640, 80, { len: 15 }),
    board("Arena", "Fifty", 640, 80, { fps: 50, len: 30 }),
  ];
  const names = (over: Partial<PatternSettings>) => patternGroups(list, [], settings(over)).screens
    .map((g) => g.screens.map((s) => `${s.venue} ${s.screen}`).join("+"));
  const plain = ["Arena North+Arena South+Park North+Park South+Arena Fifty", "Arena Zoned", "Arena Tagged", "Arena Fast", "Arena Long"];
  assert.deepEqual(names({ type: "grey" }), plain);
  // A length of its own makes the boards' lengths alike, and so do kinds of a fixed length.
  const sameLength = ["Arena North+Arena South+Park North+Park South+Arena Long+Arena Fifty", "Arena Zoned", "Arena Tagged", "Arena Fast"];
  assert.deepEqual(names({ type: "grey", mapSecs: 10 }), sameLength);
  assert.deepEqual(names({ type: "deadpixel" }), sameLength);
  assert.deepEqual(names({ type: "test" }), sameLength);
  // Own cabinets split module maps and grids by board; the slate splits every board.
  assert.deepEqual(names({ type: "modules" }), ["Arena North+Arena South+Arena Fifty", "Park North", "Park South", ...plain.slice(1)]);
  assert.deepEqual(names({ type: "slate" }).length, list.length);
});

test("the pattern's length on a screen, as the program works it out", () => {
  const cases: [Partial<PatternSettings>, number][] = [
    [{ type: "test" }, 25], [{ type: "test", colSecs: 0 }, 10], [{ type: "test", colours: [], moveSecs: 4 }, 4],
    [{ type: "deadpixel", stepSecs: 0 }, 10], [{ type: "uniform", stepSecs: 2 }, 8],
    [{ type: "grey" }, 15], [{ type: "sync", mapSecs: 7 }, 7],
  ];
  for (const [over, want] of cases) assert.equal(patternSecs(settings(over), 15), want, JSON.stringify(over));
});

test("full-length formats: rate and length from the venue's first tile board, grouped by size and stripes", () => {
  const def = (name: string, w: number): FullLength => ({
    name, suffix: "", size: { w, h: 80 }, striped: { w: 1920, h: 80 * Math.ceil(w / 1920) }, rows: Math.ceil(w / 1920),
    tiles: [{ w: 3122, h: 108 }], note: "",
  });
  const list = [board("Optus", "Ring", 640, 80), board("Optus", "Field", 3122, 108, { fps: 25, len: 15 }), board("Other", "Field", 3122, 108)];
  const defs = { Optus: [def("Ribbon 360", 13408), def("Twin", 13408)], Other: [def("Other 360", 9000)] };
  const offered = fullsOffered([list[0]], list, defs);
  assert.deepEqual(offered.map((f) => [f.venue, f.def.name, f.fps, f.len]), [["Optus", "Ribbon 360", 25, 15], ["Optus", "Twin", 25, 15]]);
  assert.deepEqual(fullsOffered([list[2]], list, defs).map((f) => [f.fps, f.len]), [[50, 30]]);
  const groups = patternGroups([], offered, settings({ type: "grey" })).fulls;
  assert.equal(groups.length, 1);
  const slower = { ...offered[1], fps: 60 };
  assert.equal(patternGroups([], [offered[0], slower], settings({ type: "grey" })).fulls.length, 2);
  assert.equal(caption(groups[0], settings({ type: "grey" }), 15, 25),
    "Optus Ribbon 360, Optus Twin · full length 13,408 × 80, drawn whole and striped as 1,920 × 560 (each row carries on from the end of the one above) · 15 s at 25 fps");
});

test("captions name the frame shown", () => {
  const g = patternGroups([board("V", "A", 64, 32)], [], settings()).screens[0];
  const cases: [Partial<PatternSettings>, string][] = [
    [{ type: "test" }, "A · 64 × 32 · 12.33 s at 29.97 fps · the moving test, halfway"],
    [{ type: "test", moveSecs: 0 }, "A · 64 × 32 · 12.33 s at 29.97 fps"],
    [{ type: "deadpixel" }, "A · 64 × 32 · 12.33 s at 29.97 fps · the white field (black follows)"],
    [{ type: "uniform" }, "A · 64 × 32 · 12.33 s at 29.97 fps · the 50 % field (25, 50, 75 and 100 % in turn)"],
    [{ type: "motion" }, "A · 64 × 32 · 12.33 s at 29.97 fps · halfway"],
    [{ type: "grid" }, "A · 64 × 32 · 12.33 s at 29.97 fps"],
  ];
  for (const [over, want] of cases) assert.equal(caption(g, settings(over), 12.3333, 29.97), want);
});

test("own screens are stored rounded and clamped; very big ones are warned about", () => {
  assert.deepEqual([ownWidth("999"), ownHeight("7")], [1000, 16]);
  assert.deepEqual([ownWidth(""), ownHeight("x"), ownWidth("70000"), ownHeight("20001"), ownWidth("17")], [1920, 1080, 65536, 16384, 18]);
  assert.deepEqual([ownLength(""), ownLength("0"), ownLength("2.5"), ownLength("900")], [30, 1, 2.5, 600]);
  // Rounding to even within the range is not a clamp; an empty field takes the default silently.
  assert.deepEqual([clampNote("width", "999", 1000, 65536), clampNote("width", "", 1920, 65536)], ["", ""]);
  assert.equal(clampNote("height", "7", 16, 16384), "A height is 16 to 16384 px: 7 is taken as 16.");
  assert.equal(clampNote("width", "70000", 65536, 65536), "A width is 16 to 65536 px: 70000 is taken as 65536.");
  assert.equal(bigScreenWarning(5120, 6963), "");
  assert.equal(bigScreenWarning(8192, 4352 + 2),
    "⚠ That’s 17 times the pixels of a 1920 × 1080 screen, so it takes a while to make (a few seconds a frame). Few players can play an MP4 or MOV this big: HAP or ProRes is safer.");
});

test("the venue list and the entry shown", () => {
  const own = [board("", "Main screen", 1920, 1080)];
  assert.deepEqual(patternVenues([], own, null).map((v) => v.key), ["own"]);
  const list = [board("Arena", "North", 640, 80, { on: false }), board("Park", "East", 640, 80, { league: undefined })];
  const venues = patternVenues(list, own, { name: "", folder: "Designs/Spring", screens: [board("", "Ribbon", 1000, 80)] });
  assert.deepEqual(venues.map((v) => [v.key, v.label, v.folder, !!v.disabled]), [
    ["own", "Your own screens: any size, big screens or ribbons", "Your own screens", false],
    ["", "──────────", "", true],
    ["design", "Ribbon design: the Designer’s ribbons", "Designs/Spring", false],
    ["ticked", "The screens ticked in the converter", "", false],
    ["AFL|Arena", "Arena (AFL)", "Arena AFL", false],
    ["|Park", "Park", "Park", false],
  ]);
  assert.equal(chooseVenue(venues, "|Park", "AFL|Arena"), "|Park");
  assert.equal(chooseVenue(venues, "AFL|Gone", "AFL|Arena"), "AFL|Arena");
  assert.equal(chooseVenue(venues, "", ""), "own");
});
