// The section's pure rules: durations, the plan's and the plays note's texts, the buttons, the minutes
// of a period, a sponsor's name from a file name and the presets' carried bookings.

import { plural } from "../text";
import { presetPeriods, type PlPeriod, type PlSponsor, type WorkingPlaylist } from "./state";
import type { Plan, PlanPeriod, PlanSpot } from "../routes";
export type { Plan, PlanPeriod, PlanSpot } from "../routes";

const two = (n: number): string => String(n).padStart(2, "0");

/** Returns a duration rounded to whole seconds: "45 s", "1:05", "1:00:00". */
export function duration(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  if (s < 60) return `${s} s`;
  if (s >= 3600) return `${Math.floor(s / 3600)}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
  return `${Math.floor(s / 60)}:${two(s % 60)}`;
}

/** Returns the head line of a planned period after its name. */
export function periodLine(p: PlanPeriod, total: { used: number; spots: number; length: number } | undefined): string {
  const spots = total?.spots ?? 0;
  if (!spots) return "No spots";
  const length = total?.length ?? 0;
  return `${plural(spots, "spot")} · ${duration(total?.used ?? 0)}` + (length > 0 ? ` of ${duration(length)}` : "") +
    (p.fill ? " · filled" : "");
}

/** Returns a placed spot's tooltip. */
export function spotTip(s: PlanSpot): string {
  return `${s.name} · ${duration(s.at)} to ${duration(s.at + s.seconds)}` + (s.cut ? " (cut to end with the period)" : "") +
    (s.fill ? " · repeat to fill" : "");
}

/** Returns a spot's share of its period's bar: its seconds over the larger of the length, the used time and 1. */
export function spotShare(seconds: number, length: number, used: number): number {
  return seconds / Math.max(length, used, 1);
}

/** Returns the totals line of a sponsor's card. */
export function sponsorLine(t: { booked: number; spots: number; seconds: number } | undefined): string {
  if (!t || !t.spots) return "No spots booked yet.";
  const extra = t.spots - t.booked;
  return `${plural(t.spots, "spot")} in the match (${t.booked} booked` + (extra > 0 ? `, ${extra} more filling the periods` : "") +
    `), ${duration(t.seconds)} on screen`;
}

export const noVideoTip = "Every sponsor needs a video for each screen size first.";

export interface ButtonStates {
  make: { disabled: boolean; title: string };
  /** Save and the proof of play. */
  saveReport: boolean;
}

/** Returns which of the three buttons are off: nothing placed, a job running, a missing video or no screen. */
export function buttonStates(plan: Plan | null, jobRunning: boolean, screens: number): ButtonStates {
  const placed = !!plan?.playlist.periods.some((p) => p.spots?.length > 0);
  const noVideo = !!plan?.warnings.some((w) => w.includes("no video"));
  return {
    make: { disabled: !placed || jobRunning || noVideo || screens === 0, title: noVideo ? noVideoTip : "" },
    saveReport: !placed,
  };
}

/** Returns a period's length field: minutes with at most two decimals. */
export function minutesText(seconds: number): string {
  return String(Math.round((seconds / 60) * 100) / 100);
}

/** Returns the seconds kept for a typed length in minutes: never below 0, to the millisecond. */
export function secondsOf(minutes: string): number {
  const n = Number(minutes);
  return Number.isFinite(n) && n > 0 ? Math.round(n * 60000) / 1000 : 0;
}

/** Returns a booking kept for a typed count: whole, never below 0 (0 means none). */
export function bookingOf(text: string): number {
  const n = Math.round(Number(text));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** Returns the sponsor name a video's file name gives: no extension, trailing size or "_HAP". */
export function nameFromFile(file: string): string {
  return file.replace(/\.[^.]*$/, "").replace(/_hap$/i, "").replace(/[ _-]\d{2,5}[x×]\d{2,5}$/i, "").trim();
}

/** Replaces the periods with a preset's, carrying each sponsor's bookings to the new period of the same name. */
export function applyPreset(w: WorkingPlaylist, key: string): void {
  const old = w.periods;
  const next = presetPeriods(key);
  for (const s of w.sponsors) s.spots = carried(s, old, next);
  w.periods = next;
}

function carried(s: PlSponsor, old: PlPeriod[], next: PlPeriod[]): Record<string, number> {
  const spots: Record<string, number> = {};
  for (const p of next) {
    const from = old.find((o) => o.name === p.name && s.spots[o.id] > 0);
    if (from) spots[p.id] = s.spots[from.id];
  }
  return spots;
}

/** Appends "Period n", starting where the last one ends, 15 minutes long, filled. */
export function addPeriod(w: WorkingPlaylist, id: string): void {
  const last = w.periods[w.periods.length - 1];
  const start = last ? last.start + last.seconds / 60 : 0;
  w.periods.push({ id, name: `Period ${w.periods.length + 1}`, start, seconds: 900, fill: true });
}

/** Removes a period with every sponsor's booking for it. */
export function removePeriod(w: WorkingPlaylist, id: string): void {
  w.periods = w.periods.filter((p) => p.id !== id);
  for (const s of w.sponsors) delete s.spots[id];
}

export const noName = "Give the match a name: the player logs plays under it, and the reports and files are named after it.";
export const noPlays = "No plays logged for this match yet, so the proof of play will be the schedule. Run the match from the Lumastrider player to log what actually plays.";

/** Returns the note for an answer of "/api/playlist/plays". */
export function playsText(answer: { count?: number; first?: number; last?: number }): string {
  const n = Number(answer?.count) || 0;
  if (n <= 0) return noPlays;
  const time = (ms: number | undefined) => new Date(Number(ms) || 0).toLocaleString();
  return `The player has logged ${plural(n, "play")} for this match, from ${time(answer.first)} to ${time(answer.last)}. ` +
    "The proof of play reports what actually played.";
}
