// The desk's texts of clips: durations, preparation lines, cue sub-lines and the progress bar.

import type { PlayClip, PlayNow, PrepState } from "../routes";

/** Returns "2:05" from 60 s up, else "12.0 s"; nothing for 0. */
export function durationText(seconds: number): string {
  if (!(seconds > 0)) return "";
  if (seconds < 60) return `${seconds.toFixed(1)} s`;
  const whole = Math.round(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

function percent(p: PrepState): string {
  return `${Math.round((p.progress ?? 0) * 100)}%`;
}

/** Returns an item's preparation line. */
export function prepLine(p: PrepState | undefined): string {
  switch (p?.status) {
    case "ready":
      return `✓ Ready · ${durationText(p.duration ?? 0)}${p.note ? ` · ${p.note}` : ""}`;
    case "preparing":
      return `Preparing ${percent(p)}`;
    case "waiting":
      return "Waiting to be prepared";
    case "error":
      return p.error || "Couldn’t prepare it";
    default:
      return "No files yet";
  }
}

/** Returns the sub-line of a cue's on-air button. */
export function cueLine(cue: PlayClip, p: PrepState | undefined): string {
  if (!p || !p.status) return "No files";
  switch (p.status) {
    case "ready":
      return `${cue.mode === "hold" ? "Keeps playing" : "Plays once"} · ${durationText(p.duration ?? 0)}`;
    case "preparing":
      return `Preparing ${percent(p)}`;
    case "error":
      return "Couldn’t prepare";
    default:
      return "Waiting";
  }
}

export interface Progress { fraction: number; text: string }

/**
 * Returns the progress bar of what is on air at nowMs, or null when there is none to show:
 * a held cue repeats its clip, anything else counts down to its end.
 */
export function progress(now: PlayNow, cues: PlayClip[], nowMs: number): Progress | null {
  const duration = now.duration ?? 0;
  if (now.kind === "black" || !(duration > 0) || !now.since) return null;
  const elapsed = Math.max(0, (nowMs - now.since) / 1000);
  const hold = now.kind === "cue" && cues.some((c) => c.id === now.id && c.mode === "hold");
  if (hold) return { fraction: (elapsed % duration) / duration, text: `Repeating · ${durationText(duration)} clip` };
  const shown = Math.min(elapsed, duration);
  const left = duration - shown;
  const leftText = left > 0 ? durationText(left) : "0.0 s";
  return { fraction: shown / duration, text: `${leftText} left${now.kind === "cue" ? ", then the loop" : ""}` };
}
