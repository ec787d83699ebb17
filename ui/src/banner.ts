// The page-wide message line and the busy state of buttons.

import { dialogs } from "./dialogs";
import { byId, scrollIntoViewClear } from "./dom";

let shown = "";
let shownCause = "";

/**
 * Shows the message with a "Send to support" link and scrolls it into view below the top bar; "" hides the line.
 * A message given a cause goes again when bannerResolved is told that cause was put right.
 */
export function showBanner(message: string, cause = ""): void {
  shown = message;
  shownCause = message ? cause : "";
  const banner = byId("banner");
  byId("bannerText").textContent = message;
  banner.hidden = message === "";
  if (message) scrollIntoViewClear(banner);
}

/** Hides the banner when it still shows a message of cause: what it reported has been put right. */
export function bannerResolved(cause: string): void {
  if (shown && shownCause === cause) showBanner("");
}

/** Returns the message shown now, for the support report. */
export function bannerText(): string {
  return shown;
}

/** Wires the banner's support link. */
export function wireBanner(): void {
  byId("bannerSupport").addEventListener("click", (e) => {
    e.preventDefault();
    dialogs.support();
  });
}

/**
 * Disables the button and shows the busy text while the action runs; a failure goes to the banner.
 * The button gets its label back and is enabled again in every case.
 */
export async function busyButton(button: HTMLButtonElement, busyText: string, action: () => unknown): Promise<void> {
  const label = [...button.childNodes];
  button.disabled = true;
  button.textContent = busyText;
  try {
    await action();
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err));
  } finally {
    button.replaceChildren(...label);
    button.disabled = false;
  }
}
