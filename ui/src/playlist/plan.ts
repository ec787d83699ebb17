// The live plan: a call to "/api/playlist/plan" 400 ms after the last keystroke in a name or a
// colour and 150 ms after any other change; each call is numbered and only the latest answer counts.

import { apiCall } from "../api";
import { currentPlaylist } from "./current";
import type { Plan } from "./rules";

/** The delay after typing in a period's or a sponsor's name or a sponsor's colour. */
export const typingDelay = 400;
/** The delay after any other change. */
export const changeDelay = 150;

export const plan = {
  /** The latest answer; null before the first or after a failed call. */
  latest: null as Plan | null,
  /** The latest call's failure. */
  error: "",
};

const drawers: (() => void)[] = [];

/** Calls fn with every answer the section uses. */
export function onPlan(fn: () => void): void {
  drawers.push(fn);
}

let timer: ReturnType<typeof setTimeout> | undefined;
let calls = 0;

/** Schedules a plan call after the delay; a new change restarts the wait. */
export function schedulePlan(delay: number = changeDelay): void {
  clearTimeout(timer);
  timer = setTimeout(() => void askPlan(), delay);
}

/** Asks for the plan now; an answer that arrives after a newer call's is dropped. */
export async function askPlan(): Promise<void> {
  const mine = ++calls;
  let answer: Plan | null = null;
  let error = "";
  try {
    answer = await apiCall("playlist/plan", { playlist: currentPlaylist() });
  } catch (err) {
    error = err instanceof Error ? err.message : String(err);
  }
  if (mine !== calls) return;
  plan.latest = answer;
  plan.error = error;
  for (const fn of drawers) fn();
}
