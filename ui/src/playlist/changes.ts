// What every edit does: store the working playlist and schedule a plan call; structural edits
// redraw the whole section, which schedules one too.

import { changeDelay, schedulePlan } from "./plan";
import { storeWorking } from "./state";

let redrawSection: () => void = () => {};

/** Sets the section's full redraw. */
export function setRedraw(fn: () => void): void {
  redrawSection = fn;
}

/** A field changed the working playlist: store it and plan after the delay. */
export function edited(delay = changeDelay): void {
  storeWorking();
  schedulePlan(delay);
}

/** The playlist's shape changed: store it and redraw the section. */
export function reshaped(): void {
  storeWorking();
  redrawSection();
}
