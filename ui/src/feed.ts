// The feed poll: the online services' status (updates, venue list, own window), which several
// parts of the page follow.

import { apiCall } from "./api";
import { inWindow } from "./env";
import type { FeedStatus } from "./routes";
import { isEnded, later, repeat } from "./timers";

export type { FeedStatus } from "./routes";

const listeners: ((status: FeedStatus) => void)[] = [];
let latest: FeedStatus | null = null;
let stopped = false;
let reasks = 0;

/** Calls fn with every feed status the page gets. */
export function onFeed(fn: (status: FeedStatus) => void): void {
  listeners.push(fn);
}

/** Returns the last feed status the page got, or null before the first. */
export function lastFeed(): FeedStatus | null {
  return latest;
}

function arrived(status: FeedStatus): void {
  if (!status || typeof status !== "object") return;
  latest = status;
  for (const fn of listeners) fn(status);
  // Right after an update restart the program may move into its own window: ask again soon.
  if (!inWindow && status.updated && !stopped && reasks < 10) {
    reasks++;
    later(1500, poll);
  }
}

function poll(): void {
  if (!stopped) apiCall("feed").then(arrived, () => {});
}

function soon(): void {
  if (!isEnded() && !stopped) apiCall("feed/soon").catch(() => {});
}

/** Asks for the feed status now and hands it to the listeners; resolves when they have run. */
export async function refreshFeed(): Promise<void> {
  if (stopped) return;
  try {
    arrived(await apiCall("feed"));
  } catch {
    // the next poll tries again
  }
}

/** Stops the poll and the early checks for good: an update install has begun. */
export function stopFeedPoll(): void {
  stopped = true;
}

/** Starts the poll: first after 1.5 s, then every 15 s; an early check when the page comes back. */
export function startFeedPoll(): void {
  later(1500, () => {
    poll();
    repeat(15000, poll);
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") soon();
  });
  window.addEventListener("focus", soon);
}
