// Timecode arithmetic, typed times and the marker time text.

import { isTimecode, timecodeGroups } from "./doc";

/** A timecode rate: nominal frames a second, the true rate, and drop-frame counting. */
export interface TcRate { fps: number; rate: number; drop: boolean }

export const defaultRate: TcRate = { fps: 25, rate: 25, drop: false };

export const timecodeRefusal = "The timecode should look like 10:00:00:00.";

/** The frame count of a timecode text. */
export function timecodeToFrames(text: string, r: TcRate): number {
  const [hh, mm, ss, ff] = timecodeGroups(text);
  const M = hh * 60 + mm;
  let n = (M * 60 + ss) * r.fps + Math.min(ff, r.fps - 1);
  if (r.drop) n -= 2 * (M - Math.floor(M / 10));
  return n;
}

const two = (n: number) => String(n).padStart(2, "0");

/** The timecode text of a frame count, wrapped into one day. */
export function framesToTimecode(count: number, r: TcRate): string {
  const day = 24 * 3600 * r.fps;
  let n = ((Math.round(count) % day) + day) % day;
  if (r.drop) {
    const rest = n % 17982;
    n += 18 * Math.floor(n / 17982) + (rest >= 2 ? 2 * Math.floor((rest - 2) / 1798) : 0);
  }
  const ff = n % r.fps;
  const s = Math.floor(n / r.fps);
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}${r.drop ? ";" : ":"}${two(ff)}`;
}

/** The timecode shown at clip time t from the start text. */
export function clipTimecode(start: string, t: number, r: TcRate): string {
  return framesToTimecode(timecodeToFrames(start, r) + Math.round(t * r.rate), r);
}

const secondsText = /^(?:(\d+):)?(\d+(?:\.\d+)?)$/;

/** A time typed by the user in clip seconds (a timecode counts from the start), or null. */
export function typedTime(text: string, start: string, r: TcRate): number | null {
  const s = text.trim();
  if (isTimecode(s)) return (timecodeToFrames(s, r) - timecodeToFrames(start, r)) / r.rate;
  const m = secondsText.exec(s);
  if (!m) return null;
  return (m[1] ? Number(m[1]) * 60 : 0) + Number(m[2]);
}

/** A marker's time as shown: its timecode when timecode is on, else m:ss.ss or s.ss s. */
export function markTimeText(t: number, tc: { on: boolean; start: string }, r: TcRate): string {
  if (tc.on) return clipTimecode(tc.start, t, r);
  if (t >= 60) return `${Math.floor(t / 60)}:${(t % 60).toFixed(2).padStart(5, "0")}`;
  return `${t.toFixed(2)} s`;
}
