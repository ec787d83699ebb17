// What each board resolves to with the Converter's settings: its tags, its output target and
// how the loaded video is laid out on it.

import { plural } from "../text";
import type { JobSettings } from "./job";
import { gapsKey, hasGaps, isSlot, label, layoutWidths, sections, usable, zoneCount, type Screen } from "./screen";
import { PlanLayout, ResolveMode, TileWidth } from "./tile";

/** A board suits the video when it takes any content, no video is loaded, or it takes the job's kind. */
export function suits(s: Screen, job: JobSettings): boolean {
  return !s.content || job.video === null || s.content === job.content;
}

/** Returns the ticked boards that suit the video, custom slots only when usable, in list order. */
export function boardsForJob(list: Screen[], job: JobSettings): Screen[] {
  return list.filter((s) => s.on && suits(s, job) && (!isSlot(s) || usable(s)));
}

/** Returns how many ticked boards the video can't use (content kind), for the head's hint. */
export function notUsed(list: Screen[], job: JobSettings): number {
  return list.filter((s) => s.on && !suits(s, job) && (!isSlot(s) || usable(s))).length;
}

export interface Resolved { fps: number; len: number; file: string; tc: boolean; wrap: boolean }

export function resolve(s: Screen, job: JobSettings): Resolved {
  const setRate = Number(job.fps) || 0;
  const fps = job.fps === "venue" && s.fps ? s.fps : setRate || job.video?.fps || 0;
  const setLen = job.len === "venue" ? 30 : job.len === "own" ? 0 : Math.max(0, Number(job.len) || 0);
  const len = job.len === "venue" && s.len ? s.len : setLen;
  const tc = job.tc === "every" ? true : job.tc === "off" ? false : !!s.tc;
  const wrap = s.content === "scrolling" && job.content === "scrolling" && !job.namesCrawl;
  return { fps, len, file: s.file || job.format, tc, wrap };
}

/** Returns the display form of a format text: "MP4 + HAP" for "both", else each type in capitals. */
export function fileLabel(format: string): string {
  return format.toLowerCase().split(/[+, ]+/).filter((t) => t)
    .map((t) => (t === "both" ? "MP4 + HAP" : t === "prores" ? "ProRes" : t.toUpperCase())).join(" + ");
}

/** Returns the number with at most three decimals. */
export function rate(n: number): string {
  return String(Math.round(n * 1000) / 1000);
}

/** Returns the rows test of the stripped version: the text for the tags line. */
export function stripWords(s: Screen, start: number): string {
  const rows = Math.ceil((start + s.w) / 1920);
  if (rows * s.h > 1080) return "too tall to strip";
  return "+ 1920×1080 stripped" + (start > 0 ? ` from ${start} px` : "");
}

/** Returns the tags line of a board. */
export function tagsLine(s: Screen, job: JobSettings): string {
  const r = resolve(s, job);
  const parts: string[] = [];
  if (r.fps) parts.push(`${rate(r.fps)} fps`);
  parts.push(r.len ? `${rate(r.len)} s` : "video’s length");
  parts.push(fileLabel(r.file));
  if (r.tc) parts.push("timecode");
  if (s.name) parts.push("…_" + s.name);
  if (job.stripped) parts.push(stripWords(s, job.stripStart));
  if (hasGaps(s.w, s.gaps)) parts.push(plural(zoneCount(s.w, s.gaps), "blackout zone"));
  if (s.content === "scrolling") parts.push("scrolling videos only");
  else if (s.content === "static") parts.push("non-scrolling videos only");
  return parts.join(" · ");
}

/** Boards with equal target keys share one output. */
export function targetKey(s: Screen, job: JobSettings): string {
  const r = resolve(s, job);
  return [s.w, s.h, r.fps.toFixed(3), r.len, r.file, r.tc, r.wrap, gapsKey(s.w, s.gaps)].join("|");
}

/** Boards that share an output and a file-name key share one file. */
export function fileNameKey(s: Screen, job: JobSettings): string {
  if (s.name) return "name:" + s.name;
  if (job.fileNames === "venue" && (s.venue || s.screen)) return `venue:${label(s)}${s.w}x${s.h}`;
  return `size:${s.w}x${s.h}`;
}

/** Returns a board's title: venue and name, "Custom size {n}" for a slot, else "Screen". */
export function title(s: Screen): string {
  if (isSlot(s)) return `Custom size ${s.slot}`;
  return label(s) || "Screen";
}

/** Returns, per board, the first board it shares an output with (null for the first of each). */
export function sharedWith(boards: Screen[], job: JobSettings): (Screen | null)[] {
  const first = new Map<string, Screen>();
  return boards.map((s) => {
    const key = targetKey(s, job);
    const f = first.get(key);
    if (f) return f;
    first.set(key, s);
    return null;
  });
}

/** Returns the line of a board that shares the output of first. */
export function sameAsLine(s: Screen, first: Screen, job: JobSettings): string {
  return fileNameKey(s, job) !== fileNameKey(first, job)
    ? `Same as ${title(first)}: made once, then saved under this screen’s name too.`
    : `Same as ${title(first)}, so they share one file.`;
}

/** Returns the fill mode of a board with the job's settings. */
export function boardMode(s: Screen, job: JobSettings): string {
  if (!job.video) return "";
  const r = resolve(s, job);
  const fit = job.fit === "asis" ? "asis" : r.wrap ? "wrap" : job.fit;
  return ResolveMode(job.video, s, { fit, content: job.content, gaps: s.gaps });
}

// A percentage off 1: one decimal below 10, none from 10 (or always one decimal).
function percent(factor: number, oneDecimal: boolean): string {
  const p = Math.abs(factor - 1) * 100;
  return oneDecimal || p < 10 ? p.toFixed(1) : p.toFixed(0);
}

function asIsText(s: Screen, v: { width: number; height: number }): string {
  if (v.width === s.w && v.height === s.h) return "Kept as is: the video is already this size, so only the file type changes.";
  const shape = s.w / s.h / (v.width / v.height);
  let end = ".";
  if (Math.abs(shape - 1) >= 0.005) {
    end = ` (${shape > 1 ? "stretched" : "squeezed"} ${percent(shape, false)}% sideways, as it isn’t this screen’s shape).`;
  }
  return `Kept as is, scaled from ${v.width} × ${v.height} to ${s.w} × ${s.h}` + end;
}

/** Returns the layout line of a board for the loaded video. */
export function layoutLine(s: Screen, job: JobSettings): string {
  const v = job.video;
  if (!v) return "Choose a video to see how it fits.";
  const mode = boardMode(s, job);
  if (mode === "asis") return asIsText(s, v);
  const t = TileWidth(v, s.h);
  const joined = job.content === "scrolling" || resolve(s, job).wrap;
  const widths = layoutWidths(s, s.gaps, joined);
  const zoned = hasGaps(s.w, s.gaps);

  const one = (w: number, ending: string): string => {
    const plan = PlanLayout(v, { w, h: s.h }, { fit: mode, content: job.content });
    switch (mode) {
      case "wrap": {
        const off = Math.abs(plan.stretch - 1) >= 0.005
          ? `, ${plan.stretch > 1 ? "stretched" : "squeezed"} ${percent(plan.stretch, true)}% to fit` : "";
        return `Seamless for scrolling: ${plan.tiles} ${plan.tiles === 1 ? "copy" : "copies"} edge to edge${off}${ending}`;
      }
      case "smart":
        return `Smart extend: the ${t}px design is rearranged to fill ${w}px.`;
      case "cut": {
        const last = w - (plan.tiles - 1) * t;
        return `${plan.tiles} tiles of ${t}px` + (last < t ? `, the last one cut to ${last}px` : "") + ".";
      }
      default:
        if (plan.offset < 0) return `The ${t}px tile is wider than the space, so it’s cropped to the middle.`;
        return `${plural(plan.tiles, "whole tile")} of ${t}px` + (plan.offset || plan.gapEnd
          ? `, with ${plan.offset}px of background at the start and ${plan.gapEnd}px at the end.` : ", an exact fit.");
    }
  };

  if (!zoned) return one(widths[0], ", so the right edge flows into the left.");
  const head = plural(zoneCount(s.w, s.gaps), "blackout zone") + ": ";
  if (joined) return head + "it scrolls across as if the sections touched. " + one(widths[0], ".");
  if (mode === "smart") {
    return head + `smart extend fills each of the ${sections(s.w, s.gaps).length} sections on its own, so no artwork is split by a zone.`;
  }
  const counts = widths.map((w) => {
    const plan = PlanLayout(v, { w, h: s.h }, { fit: mode, content: job.content });
    return plan.offset < 0 ? "cropped" : String(plan.tiles);
  });
  return head + `each section gets its own whole tiles (${counts.join(", ")}), so no tile is split by a zone.`;
}
