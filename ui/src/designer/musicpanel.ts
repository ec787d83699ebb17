// The "Music and timecode" panel: the track, the set tempo, timecode and markers.

import "./motion.css";
import { busyButton, showBanner } from "../banner";
import { el } from "../dom";
import { currentAnalysis, tcRate, type Analysis } from "./beats";
import { commit, editor, onRebuild, rebuild, redraw, touch } from "./editor";
import { clipToTrack, markHere, pasteCues, pasteNote, removeMusic, setFrom, setTcOn, setTcStart, TapTempo, useTrack } from "./musicdoc";
import { pauseAt } from "./preview";
import { markTimeText } from "./timecode";
import { addTrack, followTrack, setSoundOn, soundOn, tookTrack } from "./track";

const accept = "audio/*,.wav,.mp3,.m4a,.aac,.flac,.aif,.aiff,.ogg,.mp4,.mov";

const error = el("div", { id: "dMusicErr", class: "error" });
const picker = el("input", { type: "file", id: "dMusicFile", accept, hidden: true });
const add = el("button", { type: "button", id: "dAddMusic" });
const name = el("div", { id: "dMusicName" });
const facts = el("div", { id: "dMusicFacts", class: "hint" });
const remove = el("button", { type: "button", id: "dRemoveMusic", text: "Remove music" });
const from = el("input", { type: "number", id: "dMusicFrom", min: 0, max: 36000, step: 0.01 });
const startHere = el("button", { type: "button", id: "dStartHere", text: "Start here" });
const toTrack = el("button", { type: "button", id: "dClipToTrack", text: "Make the clip as long as the rest of the track" });
const embed = el("input", { type: "checkbox", id: "dEmbed" });
const sound = el("input", { type: "checkbox", id: "dSound" });
const useTempo = el("input", { type: "checkbox", id: "dUseTempo" });
const bpm = el("input", { type: "number", id: "dBpm", min: 20, max: 300, step: 0.1 });
const first = el("input", { type: "number", id: "dFirstBeat", min: 0, max: 3600, step: 0.01 });
const tap = el("button", { type: "button", id: "dTap", text: "Tap tempo" });
const tcOn = el("input", { type: "checkbox", id: "dTcOn" });
const tcStart = el("input", { type: "text", id: "dTcStart", size: 12 });
const tcTrack = el("button", { type: "button", id: "dTcFromTrack", text: "Use the track’s timecode" });
const tcNote = el("div", { class: "hint", text: "Every file gets LTC timecode on the right audio channel (and a timecode track) starting there, so a media server can chase it." });
const marks = el("div", { id: "dMarks", class: "d-marks" });
const markNow = el("button", { type: "button", id: "dMarkHere", text: "+ Marker here" });
const paste = el("button", { type: "button", id: "dPasteCues", text: "Paste a cue list…" });
const clear = el("button", { type: "button", id: "dClearMarks", text: "Clear" });
const cues = el("textarea", { id: "dCueText", rows: 4, cols: 40, placeholder: "0:12 Kick-off\n1:05 Goal\n10:00:45:00 Half-time" });
const addCues = el("button", { type: "button", id: "dAddMarks", text: "Add markers" });
const cueNote = el("div", { id: "dCueNote", class: "hint" });
const cueBox = el("div", { class: "d-cues", hidden: true }, cues, addCues, cueNote);

const withMusic = el("div", {}, name, facts,
  el("div", { class: "row" }, remove),
  el("label", { class: "d-field" }, "The clip starts", from, "s into the track"),
  el("div", { class: "row" }, startHere, toTrack),
  el("label", { class: "d-tick" }, embed, "Put the music in the files"),
  el("div", { class: "hint", text: "Most ribbons play silent." }),
  el("label", { class: "d-tick" }, sound, "Play the sound with the preview"));
const noMusic = el("div", { class: "hint", text: "No music?" });
const tempoTick = el("label", { class: "d-tick" }, useTempo, "Use a set tempo instead of the beats found in the music");
const tempoFields = el("div", { class: "row" },
  el("label", { class: "d-field" }, "Tempo", bpm, "BPM"),
  el("label", { class: "d-field" }, "First beat at", first, "s"),
  tap);

const taps = new TapTempo();

function clockText(s: number): string {
  return `${Math.floor(s / 60)}:${String(Math.floor(s % 60)).padStart(2, "0")}`;
}

/** The facts of the track line, joined by " · ". */
export function trackFacts(a: Analysis | null): string {
  if (!a) return "reading…";
  const i = a.info;
  const parts = [clockText(i.dur), i.silent ? "no beat found" : `${i.bpm ? Math.round(i.bpm * 10) / 10 : "?"} BPM`, `${i.beats.length} beats`];
  if (i.ltc) parts.push(`timecode on the ${i.ltc.channel === 1 ? "right" : "left"} channel from ${i.ltc.start}`);
  return parts.join(" · ");
}

function showError(message: string): void {
  error.textContent = message;
  error.hidden = message === "";
}

function fill(): void {
  const { doc } = editor;
  const a = currentAnalysis();
  const track = a && doc.music && a.info.path === doc.music.path ? a : null;
  add.textContent = doc.music ? "Change music…" : "Add music…";
  withMusic.hidden = !doc.music;
  noMusic.hidden = !!doc.music;
  tempoTick.hidden = !doc.music;
  if (doc.music) {
    name.textContent = "♫ " + doc.music.name;
    facts.textContent = trackFacts(track);
    from.value = String(doc.music.from);
    embed.checked = doc.music.embed;
    toTrack.disabled = startHere.disabled = !track;
  }
  sound.checked = soundOn();
  useTempo.checked = doc.tempo.on;
  tempoFields.hidden = !!doc.music && !doc.tempo.on;
  bpm.value = String(doc.tempo.bpm);
  first.value = String(doc.tempo.first);
  tcOn.checked = doc.tc.on;
  tcStart.value = doc.tc.start;
  tcStart.disabled = !doc.tc.on;
  tcTrack.hidden = !track?.info.ltc;
  tcNote.hidden = !doc.tc.on;
  const rate = tcRate(track);
  marks.replaceChildren(...doc.marks.map((m, i) => el("div", { class: "row d-mark" },
    el("button", { type: "button", class: "link", text: `${m.name} · ${markTimeText(m.t, doc.tc, rate)}`, onclick: () => pauseAt(m.t) }),
    el("button", { type: "button", class: "d-x", text: "×", title: "Remove", onclick: () => {
      doc.marks.splice(i, 1);
      commit(true);
    } }))));
  clear.hidden = !doc.marks.length;
  void followTrack(() => editor.doc.music?.path ?? "", showError, () => {
    if (currentAnalysis() === a) return;
    rebuild();
    redraw();
  });
}

function moment(): number {
  const { clock, doc } = editor;
  return clock.moment(performance.now(), doc.loop);
}

function numberOf(input: HTMLInputElement): number | null {
  const v = Number(input.value);
  return input.value.trim() !== "" && Number.isFinite(v) ? v : null;
}

function wire(): void {
  add.addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    const file = picker.files?.[0];
    picker.value = "";
    if (!file) return;
    void busyButton(add, "Listening to the track…", async () => {
      const info = await addTrack(file, file.name);
      tookTrack(info);
      useTrack(editor.doc, info);
      showError("");
      commit(true);
    }).then(rebuild);
  });
  remove.addEventListener("click", () => {
    removeMusic(editor.doc);
    commit(true);
  });
  from.addEventListener("change", () => {
    const v = numberOf(from);
    if (v !== null) setFrom(editor.doc, v, currentAnalysis()?.info ?? null);
    commit(true);
  });
  startHere.addEventListener("click", () => {
    const { doc } = editor;
    setFrom(doc, (doc.music?.from ?? 0) + moment(), currentAnalysis()?.info ?? null);
    commit(true);
  });
  toTrack.addEventListener("click", () => {
    const a = currentAnalysis();
    if (!a) return;
    clipToTrack(editor.doc, a.info);
    commit(true);
  });
  embed.addEventListener("change", () => {
    if (editor.doc.music) editor.doc.music.embed = embed.checked;
    commit(true);
  });
  sound.addEventListener("change", () => setSoundOn(sound.checked));
  useTempo.addEventListener("change", () => {
    editor.doc.tempo.on = useTempo.checked;
    commit(true);
  });
  bpm.addEventListener("change", () => {
    const v = numberOf(bpm);
    if (v !== null) editor.doc.tempo.bpm = Math.min(300, Math.max(20, v));
    commit(true);
  });
  first.addEventListener("change", () => {
    const v = numberOf(first);
    if (v !== null) editor.doc.tempo.first = Math.min(3600, Math.max(0, v));
    commit(true);
  });
  tap.addEventListener("click", () => {
    const { doc, clock } = editor;
    const interval = taps.tap(performance.now() / 1000);
    if (interval && interval > 0) {
      doc.tempo.bpm = Math.min(300, Math.max(20, Math.round((60 / interval) * 10) / 10));
      if (clock.playing) doc.tempo.first = Math.round((moment() % interval) * 1000) / 1000;
      bpm.value = String(doc.tempo.bpm);
      first.value = String(doc.tempo.first);
      commit(false);
    }
    tap.textContent = taps.label(doc.tempo.bpm);
  });
  tcOn.addEventListener("change", () => {
    setTcOn(editor.doc, tcOn.checked);
    commit(true);
  });
  tcStart.addEventListener("change", () => {
    const refusal = setTcStart(editor.doc, tcStart.value);
    if (refusal) {
      tcStart.value = editor.doc.tc.start;
      showBanner(refusal);
      return;
    }
    commit(true);
  });
  tcTrack.addEventListener("click", () => {
    const { doc } = editor;
    doc.tc.on = true;
    doc.tc.fromMusic = true;
    setFrom(doc, doc.music?.from ?? 0, currentAnalysis()?.info ?? null);
    commit(true);
  });
  markNow.addEventListener("click", () => {
    markHere(editor.doc, moment());
    commit(true);
  });
  paste.addEventListener("click", () => {
    cueBox.hidden = !cueBox.hidden;
    if (!cueBox.hidden) cues.focus();
  });
  addCues.addEventListener("click", () => {
    const { added, bad } = pasteCues(editor.doc, cues.value, tcRate(currentAnalysis()));
    cueNote.textContent = pasteNote(added, bad);
    if (added) {
      cues.value = "";
      commit(true);
    } else touch();
  });
  clear.addEventListener("click", () => {
    editor.doc.marks = [];
    commit(true);
  });
}

export function musicPanel(): HTMLElement {
  wire();
  onRebuild(fill);
  showError("");
  return el("section", { class: "card", id: "dMusicCard" },
    el("h3", { text: "Music and timecode" }), error,
    el("div", { class: "row" }, add, picker),
    withMusic, noMusic, tempoTick, tempoFields,
    el("h4", { text: "Timecode" }),
    el("label", { class: "d-tick" }, tcOn, "Line it up with a show’s timecode"),
    el("div", { class: "row" }, el("label", { class: "d-field" }, "Starts at", tcStart), tcTrack),
    tcNote,
    el("h4", { text: "Markers" }), marks,
    el("div", { class: "row" }, markNow, paste, clear), cueBox);
}
