import assert from "node:assert/strict";
import { test } from "node:test";
import { optionsFrom, type Options } from "./options";
import { conv, parseFileTypes, setFileTypes, type ConvSettings } from "./settings";
import { takeSource, type ProbeAnswer, type SourceState } from "./source";

const defaults: ConvSettings = { ...conv, types: ["mp4"] };

const video: ProbeAnswer = {
  info: { path: "/v/clip.mp4", name: "clip.mp4", width: 1920, height: 80, fps: 25, duration: 10, hasAudio: false },
  background: "#102030",
  scroll: { scrolling: false, seamless: false, share: 0 },
  level: { checked: true, level: false, max: 3, from: 0, to: 9, share: 1, repeats: 4 },
};

function state(answer: ProbeAnswer | null, change: Partial<SourceState> = {}): SourceState {
  const s: SourceState = { current: null, autoBackground: "", background: "#000000", contentChoice: "auto", levelBox: true };
  takeSource(s, answer);
  return Object.assign(s, change);
}

test("options follow the controls and the source", () => {
  const cases: [string, Partial<ConvSettings>, SourceState, Partial<Options>][] = [
    ["defaults without a source", {}, state(null), {
      fps: 0, screenFps: true, duration: 30, screenLen: true, fit: "auto", format: "mp4", bitrateMbps: 10,
      timecode: "screen", tcStart: "00:00:00:00", content: "static", level: false, background: "#000000",
    }],
    ["the video's own rate and length", { fps: "0", lenChoice: "0" }, state(null), { fps: 0, screenFps: false, duration: 0, screenLen: false }],
    ["a chosen rate and length", { fps: "50", lenChoice: "15" }, state(null), { fps: 50, duration: 15, screenLen: false }],
    ["custom seconds are at least 1", { lenChoice: "custom", lenCustom: "0.4" }, state(null), { duration: 1 }],
    ["an empty custom length is the default 20", { lenChoice: "custom", lenCustom: " " }, state(null), { duration: 20 }],
    ["bitrate at least 1", { bitrate: "0" }, state(null), { bitrateMbps: 1 }],
    ["empty bitrate is 10", { bitrate: "" }, state(null), { bitrateMbps: 10 }],
    ["the start field is trimmed", { tcStart: " 10:00:00:00 " }, state(null), { tcStart: "10:00:00:00" }],
    ["types in order", { types: ["mp4", "hap", "prores"] }, state(null), { format: "mp4+hap+prores" }],
    ["a load sets the colour to the automatic one", {}, state(video), { background: "#102030", level: true }],
    ["the user's colour", {}, state(video, { background: "#ff0000" }), { background: "#ff0000" }],
    ["level only with the box ticked", {}, state(video, { levelBox: false }), { level: false }],
    ["no levelling as is", { fit: "asis" }, state(video), { level: false, fit: "asis" }],
    ["no levelling when the logos line up", {}, state({ ...video, level: { ...video.level!, level: true } }), { level: false }],
    ["a names crawl gets whole tiles", { fit: "smart" }, state({ ...video, crawl: true }), { fit: "center", crawl: true }],
    ["a names crawl as is stays as is", { fit: "asis" }, state({ ...video, crawl: true }), { fit: "asis", crawl: true }],
    ["a design clip's timecode start wins", { tc: "off", tcStart: "01:00:00:00" },
      state({ ...video, tc: "10:00:00:00", edgePad: true }), { timecode: "all", tcStart: "10:00:00:00", edgePad: true }],
    ["a scrolling source", {}, state({ ...video, scroll: { scrolling: true, seamless: true, share: 1 } }), { content: "scrolling" }],
    ["the content choice overrides Auto", {}, state({ ...video, scroll: { scrolling: true, seamless: true, share: 1 } }, { contentChoice: "static" }), { content: "static" }],
  ];
  for (const [name, settings, src, want] of cases) {
    const got = optionsFrom({ ...defaults, ...settings }, src);
    assert.deepEqual(Object.fromEntries(Object.keys(want).map((k) => [k, got[k as keyof Options]])), want, name);
  }
});

test("a cancelled answer leaves the source as it was", () => {
  const s = state(video, { background: "#abcdef" });
  assert.equal(takeSource(s, { cancelled: true } as ProbeAnswer), false);
  assert.equal(s.current?.info.name, "clip.mp4");
  assert.equal(s.background, "#abcdef");
});

test("stored file-type texts", () => {
  const cases: [unknown, string[]][] = [
    ["mp4", ["mp4"]],
    ["hap+mp4", ["mp4", "hap"]],
    ["both", ["mp4", "hap"]],
    ["MOV, prores", ["mov", "prores"]],
    ["mov prores", ["mov", "prores"]],
    ["webm", ["mp4"]],
    ["", ["mp4"]],
    [null, ["mp4"]],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseFileTypes(text), want, String(text));
});

test("unticking the only file type ticks it again", () => {
  setFileTypes(["hap"]);
  setFileTypes([]);
  assert.deepEqual(conv.types, ["hap"]);
  setFileTypes(["prores", "mp4", "webm"]);
  assert.deepEqual(conv.types, ["mp4", "prores"]);
  setFileTypes(["mp4"]);
  setFileTypes([]);
  assert.equal(optionsFrom(conv, state(null)).format, "mp4");
});
