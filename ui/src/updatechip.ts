// What the update chip in the top bar shows for a feed status: the first case that applies.

import type { FeedStatus } from "./routes";

/** A message from "Check for updates", shown until a time (milliseconds since the epoch). */
export interface ChipMessage {
  text: string;
  error?: string;
  until: number;
}

export type ChipClick = "forget" | "hide" | "banner" | "install";

export interface Chip {
  text: string;
  warn: boolean;
  tip: string;
  click: ChipClick | null;
  banner?: string; // the banner's text for "banner"
}

/** Returns the chip for status, or null when it is hidden. updatedSeen: the user hid the "Updated" chip. */
export function chipFor(status: FeedStatus | null, message: ChipMessage | null, now: number, updatedSeen = false): Chip | null {
  const offer = status?.update;
  if (!status || !offer) {
    if (message && now < message.until) {
      return { text: message.text, warn: !!message.error, tip: message.error ?? "", click: "forget" };
    }
    if (status?.updated && !updatedSeen) {
      return { text: "Updated to " + status.version, warn: false, tip: "Updated from " + status.updated, click: "hide" };
    }
    return null;
  }
  const v = offer.v;
  if (status.updateError) {
    return {
      text: `Update ${v} can’t install here`, warn: true, tip: status.updateError, click: "banner",
      banner: `Update ${v}: ${status.updateError}`,
    };
  }
  if (status.updateReady) {
    const notes = offer.n ? `What’s new:\n${offer.n}\n\n` : "";
    return {
      text: `Update ${v} ready · Restart`, warn: false,
      tip: notes + "Click to install it now. Otherwise it installs the next time Lumastrider starts.", click: "install",
    };
  }
  return { text: `Downloading update ${v}… ${Math.round((status.updatePct ?? 0) * 100)}%`, warn: false, tip: "", click: null };
}
