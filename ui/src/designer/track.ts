// The track of the design: added through the server's analysis, opened again with a design,
// and played with the preview.

import { apiCall, readAnswer, tokenUrl } from "../api";
import { token } from "../env";
import { getSetting, setSetting } from "../settings";
import { currentAnalysis, decodeAnalysis, setAnalysis, type MusicInfo } from "./beats";
import type { DesignDoc } from "./types";

/** Posts a file for analysis and returns the analysis; the name goes in encoded. */
export async function addTrack(file: Blob, name: string): Promise<MusicInfo> {
  const res = await fetch("/api/design/audio/add?name=" + encodeURIComponent(name), {
    method: "POST",
    headers: { "X-Token": token, "Content-Type": "application/octet-stream" },
    body: file,
  });
  return readAnswer(res.ok, res.status, res.statusText, await res.text()) as MusicInfo;
}

let opening = "";
let failed = "";

/**
 * Makes the analysis follow the design's track: a track without one is opened (once per
 * path until another is picked); no track drops it. The error goes to fail.
 */
export async function followTrack(trackPath: () => string, fail: (message: string) => void, done: () => void): Promise<void> {
  const path = trackPath();
  if (!path) {
    if (currentAnalysis()) {
      setAnalysis(null);
      done();
    }
    return;
  }
  if (currentAnalysis()?.info.path === path || opening === path || failed === path) return;
  opening = path;
  try {
    const info = await apiCall("design/audio/open", { path });
    // The design may have moved on to another track meanwhile.
    if (trackPath() === path) {
      setAnalysis(decodeAnalysis(info));
      failed = "";
    }
    fail("");
  } catch (err) {
    failed = path;
    fail(err instanceof Error ? err.message : String(err));
  } finally {
    opening = "";
    done();
  }
}

/** Takes a fresh analysis as the current one. */
export function tookTrack(info: MusicInfo): void {
  failed = "";
  setAnalysis(decodeAnalysis(info));
}

const soundKey = "dSound";

export function soundOn(): boolean {
  return getSetting<boolean>(soundKey, true) !== false;
}

export function setSoundOn(on: boolean): void {
  setSetting(soundKey, on);
}

let audio: HTMLAudioElement | null = null;

/** The file address of a track for the audio player, path and token encoded. */
export function trackUrl(path: string): string {
  return tokenUrl("design/audio/file", { path });
}

/** Keeps the preview's sound at the clip's moment t, or paused when it should be silent. */
export function syncSound(doc: DesignDoc, t: number, playing: boolean, shown: boolean): void {
  const a = currentAnalysis();
  const want = !!a && !!doc.music && a.info.path === doc.music.path && soundOn() && playing && shown;
  if (!want) {
    if (audio && !audio.paused) audio.pause();
    return;
  }
  const url = trackUrl(a.info.path);
  if (!audio) audio = new Audio();
  if (audio.dataset.src !== url) {
    audio.dataset.src = url;
    audio.src = url;
  }
  const at = doc.music!.from + t;
  if (at >= a.info.dur) {
    if (!audio.paused) audio.pause();
    return;
  }
  if (audio.paused) {
    audio.currentTime = at;
    void audio.play().catch(() => {});
  } else if (Math.abs(audio.currentTime - at) > 0.15) audio.currentTime = at;
}

/** The music an animated build's stream carries: the track when it goes in the files, with its LTC channel + 1 (0 without). */
export function buildMusic(doc: DesignDoc): { path: string; from: number; ltc: number } | null {
  if (!doc.music?.embed) return null;
  // Without this track's analysis the timecode channel is unknown; the server still names a
  // track that has gone.
  const a = currentAnalysis();
  const ltc = a && a.info.path === doc.music.path && a.info.ltc ? a.info.ltc.channel + 1 : 0;
  return { path: doc.music.path, from: doc.music.from, ltc };
}
