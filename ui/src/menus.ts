// The page's menus and popovers: Escape closes every open one, and a press outside an open one
// closes it and does nothing else (the click under it would otherwise tick or press what is there).

interface Menu {
  root: HTMLElement;
  isOpen(): boolean;
  close(): void;
}

const menus: Menu[] = [];
// A press outside was taken for closing; the click it makes goes nowhere.
let swallowClick = false;

function openOutside(target: EventTarget | null): Menu[] {
  return menus.filter((m) => m.isOpen() && !(target instanceof Node && m.root.contains(target)));
}

if (typeof window !== "undefined") {
  // On the window, in the capture phase, so this runs before any handler of the page.
  window.addEventListener("pointerdown", (e) => {
    const hit = openOutside(e.target);
    swallowClick = hit.length > 0;
    if (!swallowClick) return;
    for (const m of hit) m.close();
    e.preventDefault();
    e.stopPropagation();
  }, true);
  window.addEventListener("click", (e) => {
    // A click of the keyboard (Enter, Space) has detail 0 and no press before it.
    if (!swallowClick || e.detail === 0) return;
    swallowClick = false;
    e.preventDefault();
    e.stopPropagation();
  }, true);
  window.addEventListener("keydown", (e) => {
    if (e.key !== "Escape") return;
    const shown = menus.filter((m) => m.isOpen());
    if (shown.length === 0) return;
    for (const m of shown) m.close();
    e.preventDefault();
    e.stopPropagation();
  }, true);
}

/** Makes root a menu of the page: isOpen tells whether it shows, close hides it. */
export function addMenu(root: HTMLElement, isOpen: () => boolean, close: () => void): void {
  menus.push({ root, isOpen, close });
}
