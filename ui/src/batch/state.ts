// The Batch section's state: the venue choices and the chosen one, the file list and the last
// full-length answer; and the checks that fill the list.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import type { Screen } from "../picker/screen";
import { picker } from "../picker/state";
import { getSetting, setSetting } from "../settings";
import { mergeFiles, listed, type BatchFile, type ListedFile } from "./files";
import { noFull, type FullAnswer } from "./fulllength";
import { batchVenues, chooseVenue, type BatchVenue } from "./venues";

export const batch = {
  venues: [] as BatchVenue[],
  key: "",
  files: [] as ListedFile[],
  full: noFull as FullAnswer,
  /** The boards the listed files were checked against, as JSON: their positions point into them. */
  checkedAgainst: "[]",
};

const drawers: (() => void)[] = [];

/** Calls fn at every redraw of the section. */
export function onDraw(fn: () => void): void {
  drawers.push(fn);
}

export function draw(): void {
  for (const fn of drawers) fn();
}

export function chosen(): BatchVenue | null {
  return batch.venues.find((v) => v.key === batch.key) ?? null;
}

/** The venue's boards: every file refers to them by position. */
export function boards(): Screen[] {
  return chosen()?.boards ?? [];
}

// The boards as the checks see them: whether a board is ticked in the converter plays no part.
function boardsText(): string {
  return JSON.stringify(boards().map(({ on: _, ...rest }) => rest));
}

/**
 * Rebuilds the venue choices from the screen list and keeps or finds the choice. When the chosen
 * venue's boards are no longer those the files were checked against, the files are checked again,
 * since their positions would point at other boards.
 */
export function rebuildVenues(): void {
  batch.venues = batchVenues(picker.list);
  batch.key = chooseVenue(batch.venues, batch.key, getSetting("batchVenue", ""), picker.list, picker.myDefault);
  if (batch.files.length && boardsText() !== batch.checkedAgainst) void recheck();
  draw();
}

/** Chooses another venue, stores it and checks the listed files against its boards. */
export function pickVenue(key: string): void {
  batch.key = key;
  setSetting("batchVenue", key);
  if (batch.files.length) void recheck();
  draw();
}

let rechecks = 0;

/** Checks every listed file again against the venue's boards; the answer replaces the list. */
async function recheck(): Promise<void> {
  const mine = ++rechecks;
  const against = boardsText();
  try {
    const answer = await apiCall("batch/check", { paths: batch.files.map((f) => f.path), screens: boards() });
    if (mine !== rechecks) return; // a later venue's check decides
    batch.files = filesOf(answer).map(listed);
    batch.checkedAgainst = against;
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err));
  }
  draw();
}

function filesOf(answer: { files?: BatchFile[] }): BatchFile[] {
  return Array.isArray(answer?.files) ? answer.files : [];
}

/**
 * Posts a pick or a check with the venue's boards and adds the answered files; throws the
 * call's error. A cancelled pick changes nothing.
 */
export async function addFrom(route: "batch/pick" | "batch/check", body: object = {}): Promise<void> {
  const against = boardsText();
  const answer = await apiCall(route, { ...body, screens: boards() });
  if (answer?.cancelled) return;
  batch.files = mergeFiles(batch.files, filesOf(answer));
  batch.checkedAgainst = against;
  // The venue changed while this was asked: check them all against the new one.
  if (against !== boardsText()) void recheck();
  draw();
}

/** Removes one file, or every file. */
export function removeFile(f: ListedFile | null): void {
  batch.files = f ? batch.files.filter((o) => o !== f) : [];
  draw();
}
