import assert from "node:assert/strict";
import { test } from "node:test";
import { requestDoc } from "./request";
import { addPeriod, applyPreset, bookingOf, buttonStates, duration, minutesText, nameFromFile, noVideoTip, periodLine,
  secondsOf, sponsorLine, spotTip, type Plan } from "./rules";
import { freshPlaylist, presetPeriods, type PlSponsor } from "./state";

test("a period typed in minutes is kept in seconds and shown back with two decimals at most", () => {
  const w = freshPlaylist();
  w.periods = [{ id: "p1", name: "Half", start: 0, seconds: secondsOf("12.25"), fill: true }];
  assert.equal(requestDoc(w, null, []).periods[0].seconds, 735);
  assert.equal(minutesText(735), "12.25");
  assert.equal(minutesText(secondsOf("0.1")), "0.1");
  for (const [typed, kept] of [["-3", 0], ["", 0], ["x", 0], ["600", 36000]] as const) assert.equal(secondsOf(typed), kept, typed);
  for (const [typed, kept] of [["2.6", 3], ["-1", 0], ["", 0], ["0", 0]] as const) assert.equal(bookingOf(typed), kept, typed);
});

test("durations, period heads, tooltips and sponsor totals", () => {
  assert.deepEqual([0, 59.4, 59.6, 65, 3599.4, 3600, 3725].map(duration), ["0 s", "59 s", "1:00", "1:05", "59:59", "1:00:00", "1:02:05"]);
  const period = { id: "p", name: "1st half", seconds: 2700, fill: true, spots: [] };
  assert.equal(periodLine(period, { used: 0, spots: 0, length: 2700 }), "No spots");
  assert.equal(periodLine(period, { used: 2700, spots: 99, length: 2700 }), "99 spots · 45:00 of 45:00 · filled");
  assert.equal(periodLine({ ...period, fill: false }, { used: 30, spots: 1, length: 0 }), "1 spot · 30 s");
  assert.equal(spotTip({ at: 2690, seconds: 10, sponsor: "a", name: "A", cut: true, fill: true }),
    "A · 44:50 to 45:00 (cut to end with the period) · repeat to fill");
  assert.equal(sponsorLine(undefined), "No spots booked yet.");
  assert.equal(sponsorLine({ booked: 0, spots: 0, seconds: 0 }), "No spots booked yet.");
  assert.equal(sponsorLine({ booked: 3, spots: 3, seconds: 90 }), "3 spots in the match (3 booked), 1:30 on screen");
  assert.equal(sponsorLine({ booked: 1, spots: 4, seconds: 40 }), "4 spots in the match (1 booked, 3 more filling the periods), 40 s on screen");
});

test("the make button needs placed spots, no job, every video and a screen; save and report need placed spots", () => {
  const plan = (spots: number, warnings: string[] = []): Plan => ({
    playlist: { sponsors: [], periods: [{ id: "p", name: "P", seconds: 60, fill: false,
      spots: Array.from({ length: spots }, () => ({ at: 0, seconds: 10, sponsor: "s", name: "S" })) }] },
    sponsors: [], periods: [], warnings,
  });
  const cases: [string, Plan | null, boolean, number, boolean, string, boolean][] = [
    ["ready", plan(2), false, 1, false, "", false],
    ["no plan yet", null, false, 1, true, "", true],
    ["nothing placed", plan(0), false, 1, true, "", true],
    ["a job runs", plan(2), true, 1, true, "", false],
    ["a video missing", plan(2, ["A has no video for North yet."]), false, 1, true, noVideoTip, false],
    ["no screen runs", plan(2), false, 0, true, "", false],
    ["another warning", plan(2, ["The Half is 1:00 but has 1:30 of spots booked: they run 30 s over."]), false, 1, false, "", false],
  ];
  for (const [name, p, running, screens, makeOff, tip, saveOff] of cases) {
    assert.deepEqual(buttonStates(p, running, screens), { make: { disabled: makeOff, title: tip }, saveReport: saveOff }, name);
  }
});

test("a sponsor's name from its video's file name", () => {
  const cases: [string, string][] = [
    ["Acme_1920x64.mp4", "Acme"],
    ["Acme Energy 13408X80.mov", "Acme Energy"],
    ["bolt-1920×64_HAP.mov", "bolt"],
    ["Cola_hap.mov", "Cola"],
    ["Promo_1x64.mp4", "Promo_1x64"],
    ["Logo 2026.mp4", "Logo 2026"],
    ["  Spaced  .mp4", "Spaced"],
  ];
  for (const [file, name] of cases) assert.equal(nameFromFile(file), name, file);
});

test("a preset carries the bookings of periods with the same name", () => {
  const w = freshPlaylist();
  const byName = (name: string) => w.periods.find((p) => p.name === name)!.id;
  const s: PlSponsor = { id: "s1", name: "A", client: "", seconds: 30, colour: "", files: {}, spots: {} };
  for (const p of w.periods) s.spots[p.id] = 2;
  w.sponsors = [s];
  applyPreset(w, "rugby");
  assert.deepEqual(Object.values(s.spots), [2, 2, 2, 2, 2], "rugby has all five football names");
  applyPreset(w, "football");
  applyPreset(w, "afl");
  assert.deepEqual(w.periods.map((p) => p.name), presetPeriods("afl").map((p) => p.name));
  assert.deepEqual(s.spots, { [byName("Pre-match")]: 2, [byName("Half time")]: 2, [byName("Post-match")]: 2 });
  assert.ok(w.periods.every((p) => p.fill));
  assert.equal(w.periods.find((p) => p.name === "Three-quarter time")!.seconds, 360);
});

test("a new period starts where the last one ends", () => {
  const w = freshPlaylist();
  addPeriod(w, "px");
  assert.deepEqual(w.periods.at(-1), { id: "px", name: "Period 6", start: 120, seconds: 900, fill: true });
  w.periods = [];
  addPeriod(w, "py");
  assert.deepEqual(w.periods[0], { id: "py", name: "Period 1", start: 0, seconds: 900, fill: true });
});
