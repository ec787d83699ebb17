// The top bar: product name and version, the section switch (modes.ts), the update chip (update.ts),
// Approvals, the Help menu and Quit (lifecycle.ts).

import { dialogs } from "./dialogs";
import { byId } from "./dom";
import { addMenu } from "./menus";

/** Shows the version line under the product name. */
export function showVersion(version: string): void {
  byId("version").textContent = version ? "v" + version : "";
}

function wireHelp(): void {
  const menu = byId("helpMenu");
  const button = byId("helpBtn");
  const list = byId("helpList");
  const setOpen = (open: boolean) => {
    list.hidden = !open;
    button.setAttribute("aria-expanded", String(open));
  };
  button.addEventListener("click", () => setOpen(list.hidden !== false));
  addMenu(menu, () => !list.hidden, () => {
    // Closed from inside (Escape on an item), the keyboard user goes back to the button.
    const within = menu.contains(document.activeElement);
    setOpen(false);
    if (within) button.focus();
  });
  list.addEventListener("click", () => setOpen(false));
  byId<HTMLAnchorElement>("guideLink").href = LS_GUIDE_URL;
  byId("helpSupport").addEventListener("click", () => dialogs.support());
}

export function wireTopBar(): void {
  wireHelp();
  byId("approvalsBtn").addEventListener("click", () => dialogs.approvals());
}
