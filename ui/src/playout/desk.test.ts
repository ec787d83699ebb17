import assert from "node:assert/strict";
import { test } from "node:test";
import type { Screen } from "../picker/screen";
import { canvasForm, readCanvas } from "./canvas";
import { cueColour, mergePicked, newClipId, newCue, type PickedClip } from "./clips";
import { chooseDisplay, displayOptions } from "./displays";
import { keyCommand, takesTyping } from "./keys";
import { offeredPeriods, type DeskPlaylist, playlistNote, replaceQuestion, stopLogging } from "./periods";
import { ribbonsFrom, rowSpans, rowsText, stack, takeRibbons } from "./ribbons";
import { displayWarnings, nowBox, outputLine, refreshWarning, sendLines, sizeWarning, struggling } from "./status";
import { cueLine, durationText, prepLine, progress } from "./texts";
import type { PlayClip, PlayRibbon, PlayShow, PlayView, SendInfo } from "../routes";

const screen = (screen: string, w: number, h: number, extra: Partial<Screen> = {}): Screen =>
  ({ league: "AFL", venue: "MCG", screen, w, h, on: false, ...extra });

function show(ribbons: PlayRibbon[] = [], extra: Partial<PlayShow["output"]> = {}): PlayShow {
  return { venue: "", ribbons, output: { w: 1920, h: 1080, rowW: 0, fps: 50, fade: 0, ...extra }, loop: [], cues: [] };
}

const idle: SendInfo = { ndi: { on: false, watching: 0 }, syphon: { on: false, watching: 0 }, ndiURL: "https://ndi.example/get", syphonOK: false };

function view(s: PlayShow, extra: Partial<PlayView> = {}): PlayView {
  return {
    ver: 1, show: s, prep: {}, cmd: { seq: 1, kind: "loop", index: 0 }, now: { kind: "black", index: 0 },
    output: { open: false, native: false }, closed: 0, send: idle, ...extra,
  };
}

test("ribbons from a venue: names, sizes, the highest rate, stacked", () => {
  const s = show();
  takeRibbons(s, "AFL|MCG", [screen("Bowl", 1920, 80, { fps: 25 }), screen("Bowl", 1920, 80, { fps: 60 }), screen("", 640, 64, { name: "FC" }),
    screen("", 320, 32), screen("", 320, 32)]);
  assert.equal(s.venue, "AFL|MCG");
  assert.deepEqual(s.ribbons.map((r) => [r.name, r.w, r.h, r.x0, r.y, !!r.off]),
    [["Bowl", 1920, 80, 0, 0, false], ["Bowl 2", 1920, 80, 0, 80, false], ["FC", 640, 64, 0, 160, false],
      ["320 × 32", 320, 32, 0, 224, false], ["Screen 2", 320, 32, 0, 256, false]]);
  assert.equal(s.output.fps, 60);
  const noRate = show();
  takeRibbons(noRate, "k", [screen("A", 100, 10)]);
  assert.equal(noRate.output.fps, 50, "screens without a rate keep the canvas rate");
  assert.deepEqual(ribbonsFrom([screen("A", 10, 10), screen("A 2", 10, 10), screen("A", 10, 10)]).map((r) => r.name), ["A", "A 2", "A 3"]);
});

test("stacking: unticking the top ribbon lifts the rest; one that no longer fits is unticked", () => {
  const r = (name: string, w: number, h: number, x0 = 0, off = false): PlayRibbon => ({ name, w, h, x0, y: 0, off });
  const s = show([r("Top", 1920, 400), r("Long", 3840, 200, 100), r("Low", 1920, 300)], { h: 1080 });
  stack(s);
  // Long takes ceil((100 + 3840) / 1920) = 3 rows of 200.
  assert.deepEqual(s.ribbons.map((x) => [x.y, !!x.off]), [[0, false], [400, false], [0, true]]);
  s.ribbons[0].off = true;
  s.ribbons[2].off = false;
  stack(s);
  assert.deepEqual(s.ribbons.map((x) => [x.y, !!x.off, x.x0]), [[0, true, 0], [0, false, 100], [600, false, 0]]);
  assert.equal(rowsText(s.ribbons[1], 1920), "3 rows, lines 0–599");
  assert.equal(rowsText(s.ribbons[2], 1920), "1 row, lines 600–899");
  // A row width in use narrower than the canvas.
  const narrow = show([r("A", 13408, 80)], { rowW: 1920 });
  stack(narrow);
  const spans = rowSpans(narrow.ribbons[0], 1920);
  assert.equal(spans.length, 7);
  assert.deepEqual(spans[6], { x: 0, y: 480, w: 1888, h: 80 });
  assert.deepEqual(rowSpans({ name: "B", w: 300, h: 10, x0: 1800, y: 5 }, 1920), [{ x: 1800, y: 5, w: 120, h: 10 }, { x: 0, y: 15, w: 180, h: 10 }]);
});

test("canvas fields: lower limits, defaults for empty, evenness and upper limits left alone", () => {
  const cases: [string[], number[]][] = [
    [["1921", "1080", "", "50"], [1921, 1080, 0, 50]],
    [["", "", "", ""], [1920, 1080, 0, 50]],
    [["4", "2.6", "-5", "0.5"], [16, 16, 0, 1]],
    [["9000", "1080.4", "1919.5", "59.94"], [9000, 1080, 1920, 59.94]],
    [["abc", "1e2", "7168", "200"], [1920, 100, 7168, 200]],
  ];
  for (const [[w, h, rowW, fps], want] of cases) {
    const got = readCanvas({ w, h, rowW, fps });
    assert.deepEqual([got.w, got.h, got.rowW, got.fps], want, JSON.stringify([w, h, rowW, fps]));
  }
  assert.deepEqual(canvasForm({ w: 1920, h: 1080, rowW: 0, fps: 0, fade: 0.3 }), { w: "1920", h: "1080", rowW: "", fps: "50", fade: "0" });
  assert.deepEqual(canvasForm({ w: 640, h: 360, rowW: 320, fps: 25, fade: 0.5 }), { w: "640", h: "360", rowW: "320", fps: "25", fade: "0.5" });
});

test("durations, preparation lines and cue sub-lines", () => {
  assert.deepEqual([0, 12, 59.96, 60, 125, 119.6].map(durationText), ["", "12.0 s", "60.0 s", "1:00", "2:05", "2:00"]);
  const cases: [PlayView["prep"][string] | undefined, string, string][] = [
    [undefined, "No files yet", "No files"],
    [{ status: "" }, "No files yet", "No files"],
    [{ status: "waiting" }, "Waiting to be prepared", "Waiting"],
    [{ status: "preparing", progress: 0.426 }, "Preparing 43%", "Preparing 43%"],
    [{ status: "ready", progress: 1, duration: 2 }, "✓ Ready · 2.0 s", "Plays once · 2.0 s"],
    [{ status: "ready", duration: 75, note: "stretched to 75 s" }, "✓ Ready · 1:15 · stretched to 75 s", "Plays once · 1:15"],
    [{ status: "error", error: "Bowl.mp4: no video" }, "Bowl.mp4: no video", "Couldn’t prepare"],
    [{ status: "error" }, "Couldn’t prepare it", "Couldn’t prepare"],
  ];
  const once: PlayClip = { id: "a", name: "A", files: {}, mode: "once" };
  for (const [p, line, sub] of cases) {
    assert.equal(prepLine(p), line, JSON.stringify(p));
    assert.equal(cueLine(once, p), sub, JSON.stringify(p));
  }
  assert.equal(cueLine({ ...once, mode: "hold" }, { status: "ready", duration: 12 }), "Keeps playing · 12.0 s");
});

test("progress: a held cue repeats, a once cue counts down to the loop, black and closed show none", () => {
  const cues: PlayClip[] = [{ id: "h", name: "Hold", files: {}, mode: "hold" }, { id: "o", name: "Once", files: {}, mode: "once" }];
  const t0 = 1_000_000;
  const hold = { kind: "cue", id: "h", index: 0, since: t0, duration: 12 };
  assert.deepEqual(progress(hold, cues, t0 + 3000), { fraction: 0.25, text: "Repeating · 12.0 s clip" });
  const again = progress(hold, cues, t0 + 15000)!;
  assert.ok(Math.abs(again.fraction - 0.25) < 1e-9, "the bar restarts every 12 s");
  assert.equal(progress(hold, cues, t0 - 500)!.fraction, 0, "a start in the future counts as 0");
  assert.deepEqual(progress({ kind: "cue", id: "o", index: 0, since: t0, duration: 10 }, cues, t0 + 4000),
    { fraction: 0.4, text: "6.0 s left, then the loop" });
  assert.deepEqual(progress({ kind: "loop", id: "x", index: 2, since: t0, duration: 90 }, cues, t0 + 200000),
    { fraction: 1, text: "0.0 s left" });
  assert.equal(progress({ kind: "black", index: 0, since: t0, duration: 5 }, cues, t0), null);
  assert.equal(progress({ kind: "loop", index: 0, since: t0 }, cues, t0), null);
  assert.equal(progress({ kind: "loop", index: 0, duration: 4 }, cues, t0), null);
});

test("refresh warnings, size warnings and the output line", () => {
  const cases: [number, number, boolean][] = [[50, 50, false], [100, 50, false], [60, 50, true], [59.94, 59.94, false], [48.6, 50, false],
    [48.4, 50, true], [0, 50, false], [120, 60, false], [116.9, 60, true]];
  for (const [hz, fps, warns] of cases) assert.equal(refreshWarning(hz, fps) !== "", warns, `${hz} Hz at ${fps} fps`);
  assert.equal(refreshWarning(60, 50), "The output screen refreshes at 60 Hz but the clips are 50 fps, so anything moving judders. " +
    "Set that screen to 50 Hz (Windows: Display settings › Advanced display; Mac: System Settings › Displays › Refresh rate).");

  const s = show();
  const open = (o: Partial<PlayView["output"]>) => view(s, { output: { open: true, native: false, ...o } });
  assert.equal(sizeWarning(open({ w: 1280, h: 720 })), "The output screen is 1280 × 720 px but the output is set to 1920 × 1080: the picture " +
    "sits in the top left at its own size. Set the screen to 1920 × 1080, or the output to the screen’s size.");
  assert.equal(sizeWarning(open({ w: 1920, h: 1080 })), "");
  assert.equal(sizeWarning(open({ w: 960, h: 540, windowed: true })), "", "a test window is not warned about");
  assert.equal(sizeWarning(open({})), "", "nothing reported yet");

  assert.equal(outputLine(view(s), true), "The output is closed.");
  assert.match(outputLine(view(s), false), /^The output is closed\. It opens in a browser window/);
  assert.equal(outputLine(open({ w: 1920, h: 1080, hz: 59.94 }), false), "● Output open in a browser window · 1920 × 1080 px · 59.94 Hz");
  assert.equal(outputLine(open({ native: true, display: "Display 2 (1920 × 1080)" }), true), "● Output open on Display 2 (1920 × 1080)");

  const d = { id: 2, name: "Display 2", x: 0, y: 0, w: 1280, h: 1024, scale: 1.5 };
  assert.deepEqual(displayWarnings(d, s, false), [
    "Display 2 has Windows display scaling at 150%: set it to 100% in Display settings so the picture is pixel for pixel.",
    "Display 2 is 1280 × 1024 and the output is set to 1920 × 1080."]);
  assert.deepEqual(displayWarnings({ ...d, w: 1920, h: 1080, scale: 1.005 }, s, false), []);
  assert.equal(displayWarnings(d, s, true).length, 1, "no scaling advice on a Mac");
});

test("the now box", () => {
  const s = show();
  s.loop = [{ id: "a", name: "Bank", files: {} }, { id: "b", name: "", files: {} }];
  s.cues = [{ id: "g", name: "Goal", files: {}, mode: "once" }];
  const open = { open: true, native: false };
  assert.deepEqual(nowBox(view(s)), { label: "Output closed", name: "Nothing" });
  assert.deepEqual(nowBox(view(s, { output: open })), { label: "Output open · black", name: "Blackout" });
  assert.deepEqual(nowBox(view(s, { output: open, now: { kind: "cue", id: "g", index: 0 } })), { label: "On air · cue", name: "Goal" });
  assert.deepEqual(nowBox(view(s, { output: open, now: { kind: "loop", id: "b", index: 1 } })), { label: "On air · loop item 2 of 2", name: "…" });
  const ndi = { ...idle, ndi: { on: true, name: "LS", watching: 0 } };
  assert.deepEqual(nowBox(view(s, { send: ndi, now: { kind: "loop", id: "a", index: 0 } })), { label: "On air · loop item 1 of 2", name: "Bank" });
});

test("send lines: NDI, the runtime download, Syphon, the rate and the struggling threshold", () => {
  const text = (lines: ReturnType<typeof sendLines>) => lines.map((l) => l.map((p) => typeof p === "string" ? p : "bold" in p ? `*${p.bold}*` : `[${p.link}](${p.href})`).join(""));
  assert.deepEqual(text(sendLines(idle, 50)),
    ["NDI® needs the free NDI Runtime: [download it from NDI](https://ndi.example/get), install it, then tick the network."]);
  assert.deepEqual(text(sendLines({ ...idle, ndiOK: "6.0.1" }, 50)), []);
  const sending: SendInfo = { ...idle, ndiOK: "6.0.1", ndi: { on: true, name: "HOST (Lumastrider)", watching: 0 }, fps: 50 };
  assert.deepEqual(text(sendLines(sending, 50)), ["● Sending over NDI® as *HOST (Lumastrider)* · nobody watching yet", "50.0 frames a second"]);
  assert.deepEqual(text(sendLines({ ...sending, ndi: { ...sending.ndi, watching: 2 }, fps: 47.4, late: 3, lastError: "Couldn't decode Bank" }, 50)),
    ["● Sending over NDI® as *HOST (Lumastrider)* · 2 watching",
      "47.4 frames a second · 3 late in the last minute: this computer is struggling to keep up. Close other apps, or turn off what isn’t needed (the output screen, NDI or Syphon).",
      "Couldn't decode Bank"]);
  assert.deepEqual(text(sendLines({ ...idle, ndiOK: "6", syphon: { on: true, name: "LS", watching: 1 } }, 50)), ["● Sending to Syphon as *LS* · an app is watching"]);
  const cases: [number, number, number, boolean][] = [[47.5, 0, 50, false], [47.4, 0, 50, true], [50, 5, 50, false], [50, 6, 50, true], [57, 0, 59.94, false], [56.9, 0, 59.94, true]];
  for (const [fps, late, rate, want] of cases) assert.equal(struggling(fps, late, rate), want, `${fps} fps, ${late} late at ${rate}`);
});

test("keys: cues by number, L, N and B, never with modifiers, repeats or while typing", () => {
  const key = (k: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean; repeat: boolean }> = {}) =>
    ({ key: k, ctrlKey: false, metaKey: false, altKey: false, repeat: false, ...mods });
  const cues = ["goal", "fancam"];
  const cases: [ReturnType<typeof key>, boolean, unknown][] = [
    [key("1"), false, { kind: "cue", id: "goal" }], [key("2"), false, { kind: "cue", id: "fancam" }], [key("3"), false, null],
    [key("0"), false, null], [key("l"), false, { kind: "loop" }], [key("N"), false, { kind: "next" }], [key("b"), false, { kind: "black" }],
    [key("n"), true, null], [key("1", { ctrlKey: true }), false, null], [key("b", { metaKey: true }), false, null],
    [key("l", { altKey: true }), false, null], [key("b", { repeat: true }), false, null], [key("x"), false, null], [key("F1"), false, null],
  ];
  for (const [k, typing, want] of cases) assert.deepEqual(keyCommand(k, typing, cues), want, JSON.stringify([k, typing]));
  const typing: [string, string, boolean, boolean][] = [["INPUT", "text", false, true], ["INPUT", "number", false, true], ["input", "", false, true],
    ["INPUT", "checkbox", false, false], ["INPUT", "color", false, false], ["TEXTAREA", "", false, true], ["SELECT", "", false, true],
    ["DIV", "", true, true], ["BUTTON", "", false, false], ["BODY", "", false, false]];
  for (const [tag, type, editable, want] of typing) assert.equal(takesTyping(tag, type, editable), want, `${tag} ${type} ${editable}`);
});

test("clips: desk ids, new cues, picked files merged", () => {
  assert.equal(newClipId(1_700_000_000_000, () => 0.5), "c" + (1_700_000_000_000).toString(36) + "iiii");
  assert.match(newClipId(), /^c[0-9a-z]{8,}[0-9a-z]{4}$/);
  const cues: PlayClip[] = [];
  for (let i = 0; i < 10; i++) cues.push(newCue(cues));
  assert.deepEqual(cues.slice(0, 2).map((c) => [c.name, c.mode, c.colour, c.files]), [["Cue 1", "once", "#16a34a", {}], ["Cue 2", "once", "#2563eb", {}]]);
  assert.equal(cues[9].colour, "#16a34a", "colours by position modulo 9");
  const colours: [string | undefined, number, string][] = [["#ABCdef", 0, "#ABCdef"], [undefined, 10, "#2563eb"], ["", 2, "#9333ea"],
    ["red", 0, "#16a34a"], ["#123456; background: url(x)", 1, "#2563eb"]];
  for (const [colour, i, want] of colours) assert.equal(cueColour({ id: "c", name: "", files: {}, colour }, i), want, String(colour));
  assert.equal(new Set(cues.map((c) => c.id)).size, 10);

  const picked: PickedClip[] = [{ name: "Bank", files: { Bowl: "/v/Bank_1920x80.mp4", Fascia: "/v/Bank_640x64.mp4" } }, { name: "Other", files: { Bowl: "/v/Other.mp4" } }];
  const cases: [string, string][] = [["Cue 3", "Bank"], ["", "Bank"], ["  ", "Bank"], ["Goal", "Goal"], ["Cue 3b", "Cue 3b"]];
  for (const [name, want] of cases) {
    const item: PlayClip = { id: "x", name, files: { Bowl: "/old.mp4", Halo: "/halo.mp4" } };
    mergePicked(item, picked);
    assert.equal(item.name, want, name);
    assert.deepEqual(item.files, { Bowl: "/v/Other.mp4", Fascia: "/v/Bank_640x64.mp4", Halo: "/halo.mp4" });
  }
});

test("displays: the entries, the choice kept or moved off the program's screen", () => {
  const displays = [{ id: 1, name: "Display 1", x: 0, y: 0, w: 2560, h: 1440, main: true, control: true },
    { id: 2, name: "Display 2", x: 2560, y: 0, w: 1920, h: 1080, main: false }];
  const native = displayOptions(displays, true);
  assert.deepEqual(native.map((o) => [o.value, o.label]),
    [["1", "Display 1 · 2560 × 1440 (Lumastrider is on this one)"], ["2", "Display 2 · 1920 × 1080"]]);
  assert.equal(chooseDisplay(native, displays, "1"), "1");
  assert.equal(chooseDisplay(native, displays, ""), "2");
  assert.equal(chooseDisplay(native, [displays[0]].slice(0, 1), "7"), "1");
  const browser = displayOptions([], false);
  assert.deepEqual(browser, [{ value: "", label: "A browser window" }]);
  assert.equal(chooseDisplay(browser, [], "2"), "");
  assert.deepEqual(displayOptions([{ ...displays[1], control: false, main: true }], false).map((o) => o.label), ["A browser window", "Display 2 · 1920 × 1080 (main screen)"]);
});

test("playlist periods, the notes, the question and stopping the logging", () => {
  const playlist: DeskPlaylist = {
    match: { name: "Lions v Tigers" },
    sponsors: [{ seconds: 15, spots: { h1: 2, h2: 0 } }, { seconds: 0, spots: { h2: 3 } }, { seconds: 30, spots: { ht: 1 } }],
    periods: [{ id: "pre", name: "Pre-match" }, { id: "h1", name: "1st half" }, { id: "h2", name: "2nd half" }, { id: "ht", name: "Half time" }],
  };
  assert.deepEqual(offeredPeriods(playlist).map((p) => p.id), ["h1", "ht"]);
  assert.deepEqual(offeredPeriods(null), []);
  const s = show();
  assert.match(playlistNote(s, playlist, 2).text, /^Replaces the loop with the spots booked in that period of Lions v Tigers \(Playlist section\)/);
  assert.match(playlistNote(s, { periods: [] }, 1).text, /period of the playlist \(Playlist/);
  assert.equal(playlistNote(s, playlist, 0).text, "Book some spots in the Playlist section to play its rotation here, logged for the proof of play.");
  assert.equal(replaceQuestion(s, "1st half"), "");
  s.loop = [{ id: "a", name: "A", files: {} }];
  assert.equal(replaceQuestion(s, "1st half"), "Replace the 1 item in the loop with the playlist’s 1st half?");
  s.loop.push({ id: "b", name: "B", files: {}, sponsor: "s2" });
  assert.equal(replaceQuestion(s, "Half time"), "Replace the 2 items in the loop with the playlist’s Half time?");
  s.playlist = { match: "Lions v Tigers", period: "1st half" };
  assert.equal(replaceQuestion(s, "Half time"), "", "a loop made from a period is replaced without asking");
  const note = playlistNote(s, playlist, 2);
  assert.equal(note.logging, true);
  assert.match(note.text, /^The loop is Lions v Tigers, 1st half\. Every spot it plays is logged/);
  stopLogging(s);
  assert.equal(s.playlist, undefined);
  assert.deepEqual(s.loop.map((c) => c.sponsor), [undefined, undefined]);
});
