import assert from "node:assert/strict";
import { test } from "node:test";
import { setFileTypes } from "../converter/settings";
import { picker } from "../picker/state";
import type { Screen } from "../picker/screen";
import { currentPlaylist, onPlaylistChange } from "./current";
import { replaceWorking, storeWorking, working } from "./state";

const board = (venue: string, screen: string, w: number, h: number, fps?: number): Screen =>
  ({ league: "AFL", venue, screen, w, h, fps, on: false });

test("the current playlist is the request document of the working playlist", () => {
  picker.list = [board("MCG", "Parapet", 1920, 64, 25), board("MCG", "Fascia", 1920, 64), board("MCG", "", 640, 32),
    board("SCG", "East", 1024, 64)];
  setFileTypes(["hap", "mp4"]);
  replaceWorking({
    match: { name: "Derby", date: "2026-03-14", kickoff: "19:30" },
    venue: "AFL|MCG",
    skip: ["MCG Fascia"],
    periods: [{ id: "p1", name: "1st half", start: 0, seconds: 735, fill: true },
      { id: "p2", name: "Odd", start: "x" as unknown as number, seconds: Number.NaN, fill: false }],
    sponsors: [{ id: "s1", name: "Acme", client: "", seconds: 30, colour: "#22d3ee",
      files: { "MCG Parapet": "/v/acme.mp4" }, spots: { p1: 2 } }],
  });
  assert.deepEqual(currentPlaylist(), {
    match: { name: "Derby", date: "2026-03-14", kickoff: "19:30", venue: "MCG (AFL)" },
    screens: [{ name: "MCG Parapet", w: 1920, h: 64, fps: 25 }, { name: "MCG", w: 640, h: 32, fps: 50 }],
    format: "mp4+hap",
    sponsors: [{ id: "s1", name: "Acme", client: "", colour: "#22d3ee", seconds: 30,
      files: { "MCG Parapet": "/v/acme.mp4" }, spots: { p1: 2 } }],
    periods: [{ id: "p1", name: "1st half", start: 0, seconds: 735, fill: true },
      { id: "p2", name: "Odd", start: 0, seconds: 0, fill: false }],
  });
});

test("a venue that is not listed gives way to the fallback, and changes are told", () => {
  picker.list = [board("SCG", "East", 1024, 64)];
  working().venue = "gone|venue";
  let told = 0;
  onPlaylistChange(() => told++);
  working().match.name = "Final";
  storeWorking();
  const doc = currentPlaylist();
  assert.equal(told, 1);
  assert.equal(doc.match.name, "Final");
  assert.equal(doc.match.venue, "SCG (AFL)", "the only venue, as nothing else applies");
  assert.deepEqual(doc.screens.map((s) => s.name), ["SCG East"]);
});
