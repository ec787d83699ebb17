import assert from "node:assert/strict";
import { test } from "node:test";
import { decodeAnalysis, MusicReader, type MusicInfo } from "./beats";
import { normalizeDoc } from "./doc";
import { markHere, pasteCues, pasteNote, removeMusic, setFrom, setTcOn, setTcStart, TapTempo, useTrack } from "./musicdoc";
import { framesToTimecode, markTimeText, timecodeRefusal, timecodeToFrames, typedTime } from "./timecode";

const df = { fps: 30, rate: 29.97, drop: true };
const pal = { fps: 25, rate: 25, drop: false };

test("timecode arithmetic: drop frame, the day wrap, typed times and marker times", () => {
  assert.equal(framesToTimecode(17982, df), "00:10:00;00");
  assert.equal(framesToTimecode(1800, df), "00:01:00;02");
  assert.equal(timecodeToFrames("00:01:00;02", df), 1800);
  assert.equal(timecodeToFrames("10:00:00:00", pal), 900000);
  assert.equal(framesToTimecode(timecodeToFrames("24:00:00:00", pal), pal), "00:00:00:00");
  assert.equal(framesToTimecode(-1, pal), "23:59:59:24");
  assert.equal(timecodeToFrames("00:00:01:40", pal), 49, "frames past the rate are the last frame");
  const start = "10:00:00:00";
  assert.deepEqual(["1:05", "12.5", "10:00:02:12", "00:00:12.5", "soon", "1:2:3"].map((s) => typedTime(s, start, pal)),
    [65, 12.5, 2.48, (12 * 25 + 5 - 900000) / 25, null, null]);
  const off = { on: false, start };
  assert.deepEqual([markTimeText(5.5, off, pal), markTimeText(65.257, off, pal), markTimeText(2, { on: true, start }, pal)],
    ["5.50 s", "1:05.26", "10:00:02:00"]);
});

test("a typed timecode start must be on a clock", () => {
  const doc = normalizeDoc({});
  for (const bad of ["25:00:00:00", "99:99:99:99", "10:60:00:00", "10:00:60:00", "10-00-00-00", "1000000"]) {
    assert.equal(setTcStart(doc, bad), timecodeRefusal, bad);
  }
  assert.equal(doc.tc.start, "10:00:00:00", "a refused start leaves the old one");
  doc.tc.fromMusic = true;
  assert.equal(setTcStart(doc, " 23:59:59;29 "), "");
  assert.deepEqual([doc.tc.start, doc.tc.fromMusic], ["23:59:59;29", false]);
  assert.equal(normalizeDoc({ tc: { start: "25:00:00:00" } }).tc.start, "10:00:00:00", "a stored start off the clock too");
});

test("the cue-list paste", () => {
  const doc = normalizeDoc({ marks: [{ t: 1, name: "Kick-off" }] });
  const r = pasteCues(doc, "1:05 Goal\n\n00:00:12.5, \"Save\"\nwhenever\n  3.5\t;Half-time\n", pal);
  assert.deepEqual(r, { added: 3, bad: 1 });
  assert.deepEqual(doc.marks, [{ t: 0, name: "Save" }, { t: 1, name: "Kick-off" }, { t: 3.5, name: "Half-time" }, { t: 65, name: "Goal" }]);
  assert.equal(pasteNote(2, 1), "2 markers added, 1 line without a time I could read.");
  assert.equal(pasteNote(1, 0), "1 marker added.");
  assert.equal(pasteNote(0, 3), "0 markers added, 3 lines without a time I could read.");
  pasteCues(doc, "7", pal);
  markHere(doc, 2.0004);
  assert.deepEqual(doc.marks.filter((m) => m.name.startsWith("Marker")), [{ t: 2, name: "Marker 6" }, { t: 7, name: "Marker 5" }]);
});

const track = (over: Partial<MusicInfo> = {}): MusicInfo => ({
  path: "/m/a.wav", name: "a.wav", dur: 20.5, rate: 100, levels: "", bands: 16, spec: "", bpm: 128, beats: [], kicks: [],
  hits: [], ...over,
});

test("a new track, its start in the clip and its removal", () => {
  const doc = normalizeDoc({ loop: 30, marks: [{ t: 5, name: "A" }] });
  useTrack(doc, track({ dur: 17.5, marks: [{ t: 5, name: "A" }, { t: 1, name: "B" }],
    ltc: { channel: 1, fps: 25, rate: 25, drop: false, start: "09:59:50:00", frames: 899750 } }));
  assert.deepEqual(doc.music, { path: "/m/a.wav", name: "a.wav", from: 0, embed: false });
  assert.deepEqual([doc.tempo.bpm, doc.tempo.on, doc.tc, doc.loop], [128, false, { on: true, start: "09:59:50:00", fromMusic: true }, 17]);
  assert.deepEqual(doc.marks, [{ t: 1, name: "B" }, { t: 5, name: "A" }], "the track's markers merged");
  setFrom(doc, 2, track({ ltc: { channel: 1, fps: 25, rate: 25, drop: false, start: "09:59:50:00", frames: 899750 } }));
  assert.deepEqual(doc.marks.map((m) => m.t), [0, 3], "markers move with the start");
  assert.equal(doc.tc.start, "09:59:52:00", "the track's timecode follows the start");
  setFrom(doc, 99, track({ dur: 17.5 }));
  assert.equal(doc.music!.from, 16.5, "at most a second before the track's end");
  setTcOn(doc, false);
  removeMusic(doc);
  assert.deepEqual([doc.music, doc.loop], [undefined, 30], "a length only music allowed goes back to 30 s");
  assert.equal(normalizeDoc(JSON.parse(JSON.stringify(doc))).loop, 30, "and stays on the next load");
});

test("tap tempo", () => {
  const taps = new TapTempo();
  assert.deepEqual([taps.tap(0), taps.label(0)], [null, "Tap tempo ."]);
  taps.tap(0.5);
  taps.tap(1);
  assert.equal(taps.tap(1.5), 0.5);
  assert.equal(taps.label(120), "Tap tempo (120)");
  assert.equal(taps.tap(4), null, "a pause over 2 s starts again");
});

test("beats: the set tempo, the track's lists, nth and shift", () => {
  const steady = new MusicReader(normalizeDoc({ loop: 10, tempo: { bpm: 128, first: 0.2 } }), null);
  const beats = steady.beatList("kick");
  assert.equal(beats.length, 22);
  assert.ok(Math.abs(beats[21] - (0.2 + 21 * 0.46875)) < 1e-9);
  const plain = new MusicReader(normalizeDoc({ loop: 30 }), null);
  assert.deepEqual(plain.beatList("beat").slice(0, 3), [0, 0.5, 1], "120 BPM from 0 s without music");
  const fires = [];
  for (let t = 0; t < 6; t += 0.5) if (plain.beatTrigger("beat", t, 4, 1, 0.1).dt === 0) fires.push(t / 0.5 + 1);
  assert.deepEqual(fires, [2, 6, 10], "nth 4 with shift 1 fires on beats 2, 6, 10");
  assert.deepEqual(plain.beatTrigger("beat", 0.25, 1, -1, 0.5), { e: 0.25, n: 0, p: 0.5, dt: 0.25 }, "a negative shift wraps");
  const doc = normalizeDoc({ loop: 5, music: { path: "/m/a.wav", from: 1 } });
  const a = decodeAnalysis(track({ beats: [0.5, 1.5, 3, 5.9, 7.5, 9], kicks: [2] }));
  const m = new MusicReader(doc, a);
  assert.deepEqual(m.beatList("beat"), [-0.5, 0.5, 2, 4.9, 6.5], "minus from, kept between −2 and loop + 2");
  assert.deepEqual(m.beatTrigger("kick", 1.5, 1, 0, 1), { e: 0.25, n: 0, p: 1, dt: 0.5 }, "one kick: the next is 0.5 s on");
  doc.music!.from = 0;
  assert.deepEqual(m.beatList("beat").slice(0, 2), [0.5, 1.5], "a new start empties the cache");
});

test("levels and spectrum of a small analysis", () => {
  const frames = [[0, 10, 0, 0], [50, 0, 0, 0], [100, 0, 0, 0], [200, 0, 0, 0], [255, 0, 0, 0]];
  const levels = Buffer.from(frames.flat()).toString("base64");
  const spec = Buffer.from([200, 10, 100, 20, 0, 255]).toString("base64");
  const doc = normalizeDoc({ loop: 5, music: { path: "/m/a.wav" } });
  const m = new MusicReader(doc, decodeAnalysis(track({ levels, spec, bands: 2 })));
  const level = (band: string, t: number) => +m.musicLevel(band, t).toFixed(9);
  assert.equal(level("all", 0.02), +((50 * 2 + 100 * 3 + 200 * 2 + 255) / 9 / 255).toFixed(9), "weights 1 2 3 2 1");
  assert.equal(level("all", 0), +((0 * 3 + 50 * 2 + 100) / 6 / 255).toFixed(9), "frames before the track left out");
  assert.equal(level("bass", 0), +((10 * 3) / 6 / 255).toFixed(9));
  assert.equal(level("all", 9), 0, "after the track");
  assert.deepEqual([0, 0.01, 0.02].map((t) => +m.spectrumLevel(0, t).toFixed(9)),
    [+(200 / 255).toFixed(9), +((0.85 * 200) / 255).toFixed(9), +((0.85 * 100) / 255).toFixed(9)], "the peak falls by 0.85 a frame");
  assert.equal(m.spectrumLevel(1, 0.03), 0, "outside the track");
  doc.tempo.on = true;
  assert.equal(m.musicLevel("all", 0), 1, "the set tempo stands in for the track");
});
