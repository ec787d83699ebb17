// The page's repeating work, kept in one place so a page that ends (quit, or giving way to the
// own window) stops all of it at once.

const intervals = new Set<ReturnType<typeof setInterval>>();
const timeouts = new Set<ReturnType<typeof setTimeout>>();
let ended = false;

/** Runs fn every ms milliseconds until the page ends. */
export function repeat(ms: number, fn: () => void): void {
  if (!ended) intervals.add(setInterval(fn, ms));
}

/** Runs fn once after ms milliseconds unless the page ends first. */
export function later(ms: number, fn: () => void): void {
  if (ended) return;
  const id = setTimeout(() => {
    timeouts.delete(id);
    fn();
  }, ms);
  timeouts.add(id);
}

/** Stops every timer for good. */
export function retire(): void {
  ended = true;
  for (const id of intervals) clearInterval(id);
  for (const id of timeouts) clearTimeout(id);
  intervals.clear();
  timeouts.clear();
}

export function isEnded(): boolean {
  return ended;
}
