import assert from "node:assert/strict";
import { test } from "node:test";
import type { VenueChoice } from "../picker/groups";
import type { Screen } from "../picker/screen";
import { fromFile } from "./opened";
import { freshPlaylist, type PlSponsor } from "./state";
import { sizeMarks, takeFiles } from "./videos";

const at = (screen: string, w: number, h: number): Screen => ({ league: "AFL", venue: "Arena", screen, w, h, on: false });
const venue = [at("North", 1920, 64), at("South", 1920, 64), at("Fascia", 640, 32)];

test("a picked file becomes the video of every screen it fits, and names a nameless sponsor", () => {
  const s: PlSponsor = { id: "s1", name: " ", client: "", seconds: 30, colour: "", files: {}, spots: {} };
  const messages = takeFiles(s, [
    { path: "/v/Acme_1920x64_HAP.mov", name: "Acme_1920x64_HAP.mov", w: 1920, h: 64, screens: [0, 1] },
    { path: "/v/odd.mp4", name: "odd.mp4", w: 100, h: 20, screens: [] },
    { path: "/v/bad.mp4", name: "bad.mp4", w: 0, h: 0, screens: [], error: "this file doesn't look like a video ffmpeg can read" },
    { path: "/v/fascia.mp4", name: "fascia.mp4", w: 640, h: 32, screens: [2] },
  ], venue);
  assert.deepEqual(s.files, { "Arena North": "/v/Acme_1920x64_HAP.mov", "Arena South": "/v/Acme_1920x64_HAP.mov", "Arena Fascia": "/v/fascia.mp4" });
  assert.equal(s.name, "Acme", "named after the first file it took");
  assert.deepEqual(messages, [
    "odd.mp4 is 100 × 20, which isn’t one of this venue’s screens. Make it for them in Batch convert first, then add that file.",
    "bad.mp4: this file doesn't look like a video ffmpeg can read",
  ]);
});

test("one mark per screen size, with the first video found for it", () => {
  const running = [venue[0], venue[2], venue[1]];
  assert.deepEqual(sizeMarks(running, { "Arena South": "C:\\clips\\wide.mp4" }), [
    { ok: true, text: "✓ 1920 × 64: wide.mp4", tip: "Arena North, Arena South" },
    { ok: false, text: "○ 640 × 32: no video yet", tip: "Arena Fascia" },
  ]);
});

test("an opened playlist takes the venue it names, skipping the screens it did not list", () => {
  const groups: VenueChoice[] = [{ key: "AFL|Arena", label: "Arena (AFL)", screens: venue }, { key: "AFL|Oval", label: "Oval (AFL)", screens: [] }];
  const current = { ...freshPlaylist(), venue: "AFL|Oval", skip: ["Oval East"] };
  const file = {
    match: { name: "Derby", date: "2026-03-14", kickoff: "15:00", venue: "Arena (AFL)" },
    screens: [{ name: "Arena North" }, { name: "Arena Fascia" }],
    sponsors: [{ id: "a", name: "A", seconds: 30, files: { "Arena North": "/v/a.mp4" }, spots: { h1: 3 } },
      { id: "b", name: "B", client: "Agency", colour: "#123456", seconds: 20, files: {}, spots: {} }],
    periods: [{ id: "h1", name: "1st half", start: 0, seconds: 2700, fill: true, spots: [{ at: 0 }] }],
    format: "both",
  };
  const opened = fromFile(file, current, "AFL|Oval", groups);
  assert.equal(opened.venue, "AFL|Arena");
  assert.deepEqual(opened.types, ["mp4", "hap"]);
  assert.deepEqual(opened.working, {
    match: { name: "Derby", date: "2026-03-14", kickoff: "15:00" },
    venue: "AFL|Arena",
    skip: ["Arena South"],
    periods: [{ id: "h1", name: "1st half", start: 0, seconds: 2700, fill: true }],
    sponsors: [
      { id: "a", name: "A", client: "", seconds: 30, colour: "#22d3ee", files: { "Arena North": "/v/a.mp4" }, spots: { h1: 3 } },
      { id: "b", name: "B", client: "Agency", seconds: 20, colour: "#123456", files: {}, spots: {} },
    ],
  });

  const elsewhere = fromFile({ ...file, match: { ...file.match, venue: "Somewhere" }, format: "" }, current, "AFL|Oval", groups);
  assert.equal(elsewhere.venue, "AFL|Oval");
  assert.equal(elsewhere.types, null, "no stored format leaves the ticks");
  assert.equal(elsewhere.working.venue, "AFL|Oval");
  assert.deepEqual(elsewhere.working.skip, ["Oval East"]);
  assert.deepEqual(fromFile({ ...file, format: "gif" }, current, "", groups).types, ["mp4"]);
});
