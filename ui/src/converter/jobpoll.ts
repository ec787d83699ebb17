// The job poll: while a job is followed, "status" every 700 ms, drawn by the action bar and
// "Your files". It and the shell's quiet 20 s poll exclude each other through the job flag.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import { jobFollowing, setJobFollowing } from "../job";
import { later } from "../timers";
import type { JobState } from "./progress";

const drawers: ((job: JobState | null) => void)[] = [];
const starters: (() => void)[] = [];
const enders: (() => void)[] = [];

/** Calls fn with every status answer the poll gets, and with null when a poll starts. */
export function onJobDraw(fn: (job: JobState | null) => void): void {
  drawers.push(fn);
}

/** Calls fn when the poll starts following a job (its sections disable their starts). */
export function onJobStarted(fn: () => void): void {
  starters.push(fn);
}

/** Calls fn when a followed job has ended (its sections redraw). */
export function onJobEnded(fn: () => void): void {
  enders.push(fn);
}

function draw(job: JobState | null): void {
  for (const fn of drawers) fn(job);
}

/** Starts the job poll unless it runs. */
export function followJob(): void {
  if (jobFollowing()) return;
  setJobFollowing(true);
  draw(null);
  for (const fn of starters) fn();
  void poll();
}

async function poll(): Promise<void> {
  try {
    const job = await apiCall("status");
    if (!job.running) {
      setJobFollowing(false);
      draw(job);
      for (const fn of enders) fn();
      return;
    }
    draw(job);
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err));
  }
  later(700, () => void poll());
}

/** Shows the last job's records as they stand (at load, when no job runs). */
export function showJob(job: JobState): void {
  draw(job);
}
