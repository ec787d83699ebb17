// The feed poll: the online services' status (updates, venue list, own window), which several
// parts of the page follow.

import { apiCall } from "./api";
import { showBanner } from "./banner";
import type { FeedStatus } from "./routes";
import { isEnded, later, repeat } from "./timers";

export type { FeedStatus } from "./routes";

const listeners: ((status: FeedStatus) => void)[] = [];

/** Calls fn with every feed status the page gets. */
export function onFeed(fn: (status: FeedStatus) => void): void {
  listeners.push(fn);
}

function arrived(status: FeedStatus): void {
  if (status && typeof status === "object") for (const fn of listeners) fn(status);
}

function poll(): void {
  apiCall("feed").then(arrived, () => {});
}

function soon(): void {
  if (!isEnded()) apiCall("feed/soon").catch(() => {});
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

/** Asks the online services to check at once ("Check for updates"). */
export function checkNow(): void {
  apiCall("feed/check").then(arrived, (err: Error) => showBanner(err.message));
}
