// Holds work that would replace the element under a pressed mouse button until its click is done:
// a field left by pressing a button must not redraw that button away between press and release.

let down = false;
let held: (() => void)[] = [];

if (typeof document !== "undefined") {
  document.addEventListener("pointerdown", () => { down = true; }, true);
  // The click follows the release in the same task; the held work runs in the next one.
  const release = () => setTimeout(() => {
    down = false;
    const run = held;
    held = [];
    for (const fn of run) fn();
  });
  document.addEventListener("pointerup", release, true);
  document.addEventListener("pointercancel", release, true);
}

/** Runs fn now, or, while a mouse button is held, once the click it makes has been handled. */
export function afterPointer(fn: () => void): void {
  if (down) held.push(fn);
  else fn();
}
