// The summary of the action bar: what "Create videos" will make.

import type { JobSettings } from "../picker/job";
import { fileNameKey, targetKey } from "../picker/resolve";
import type { Screen } from "../picker/screen";
import { plural } from "../text";

/** Returns the number of outputs: the distinct target and file-name keys, plus the full lengths. */
export function outputCount(boards: Screen[], job: JobSettings, fullLengths: number): number {
  return new Set(boards.map((s) => targetKey(s, job) + "\n" + fileNameKey(s, job))).size + fullLengths;
}

export function createText(boards: number, outputs: number, previewVideo: boolean): string {
  if (boards === 0) return "Create videos";
  return `Create ${plural(outputs, "video")}` + (previewVideo ? " + preview" : "");
}

export interface SummaryFacts {
  following: boolean;
  hasSource: boolean;
  boards: Screen[];
  fullLengths: number;
  outputs: number;
  /** The missing-tile warning of the first ticked full length that lacks tiles, or "". */
  missing: string;
  /** The number of spec warnings of the spec box. */
  warnings: number;
}

export function mainLine(f: SummaryFacts): string {
  if (f.following) return "Making your videos…";
  if (!f.hasSource) return "Choose a video to start";
  if (f.boards.length === 0) return "Tick the screens you need";
  return plural(f.boards.length, "screen") + (f.fullLengths ? ` + ${f.fullLengths} full length` : "") + " · " + plural(f.outputs, "file");
}

/** Returns the venues of the boards (else their names, else their sizes), four at most named. */
export function venuesText(boards: Screen[]): string {
  const names = [...new Set(boards.map((s) => s.venue || s.screen || `${s.w} × ${s.h}`))];
  const head = names.slice(0, 4).join(", ");
  return names.length > 4 ? `${head} and ${names.length - 4} more` : head;
}

export function secondLine(f: SummaryFacts): string {
  const parts: string[] = [];
  if (!f.following) {
    if (f.missing) parts.push(f.missing);
    if (f.warnings) parts.push(`⚠ ${plural(f.warnings, "spec warning")} (see Video above)`);
  }
  const venues = venuesText(f.boards);
  if (venues) parts.push(venues);
  return parts.join(" · ");
}
