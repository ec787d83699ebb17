import assert from "node:assert/strict";
import { test } from "node:test";
import type { Screen } from "../picker/screen";
import { batchVenues, chooseVenue } from "./venues";

const at = (league: string, venue: string, screen: string, on = false): Screen => ({ league, venue, screen, w: 1920, h: 80, on });

test("venue choices and which one is shown", () => {
  const list = [at("AFL", "MCG", "Parapet", true), at("", "Club", "Field"), at("A-League", "HBF Park", "East"),
    { venue: "", screen: "Loose", w: 640, h: 64, on: false }, { venue: "", screen: "", w: 0, h: 0, on: true, slot: 1 }];
  const venues = batchVenues(list);
  assert.deepEqual(venues.map((v) => [v.key, v.label, v.folder, v.boards.length]), [
    ["ticked", "The screens ticked in the converter", "", 1],
    ["AFL|MCG", "MCG (AFL)", "MCG AFL", 1],
    ["|Club", "Club", "Club", 1],
    ["A-League|HBF Park", "HBF Park (A-League)", "HBF Park A-League", 1],
  ]);
  const mine = { screens: ["|club|field"], full: [] };
  const cases: [string, string, string, typeof mine | null, string][] = [
    ["current kept", "AFL|MCG", "|Club", mine, "AFL|MCG"],
    ["stored next", "gone", "|Club", null, "|Club"],
    ["my default's venue", "", "gone", mine, "|Club"],
    ["the fallback venue", "", "", null, "A-League|HBF Park"],
  ];
  for (const [name, current, stored, d, want] of cases) assert.equal(chooseVenue(venues, current, stored, list, d), want, name);
  assert.equal(chooseVenue(venues.slice(0, 2), "", "", list, null), "ticked", "else the first choice");
  assert.equal(chooseVenue([], "x", "y", [], null), "");
});
