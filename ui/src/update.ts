// The update chip in the top bar, the overlay while an update installs, and the Help menu's
// "Check for updates".

import { apiCall } from "./api";
import { showBanner } from "./banner";
import { byId, el } from "./dom";
import { type FeedStatus, lastFeed, onFeed, refreshFeed, stopFeedPoll } from "./feed";
import { jobFollowing } from "./job";
import { later, repeat } from "./timers";
import { type ChipMessage, chipFor } from "./updatechip";

let message: ChipMessage | null = null;
let updatedSeen = false;
let clickAction: (() => void) | null = null;

function draw(status: FeedStatus | null): void {
  const chip = byId<HTMLButtonElement>("updChip");
  chip.classList.remove("warn");
  chip.title = "";
  clickAction = null;
  const c = chipFor(status, message, Date.now(), updatedSeen);
  chip.hidden = c === null;
  if (!c) return;
  byId("updChipText").textContent = c.text;
  chip.classList.toggle("warn", c.warn);
  chip.title = c.tip;
  const hide = () => { chip.hidden = true; };
  if (c.click === "forget") clickAction = () => { message = null; hide(); };
  else if (c.click === "hide") clickAction = () => { updatedSeen = true; hide(); };
  else if (c.click === "banner") clickAction = () => showBanner(c.banner ?? "");
  else if (c.click === "install") clickAction = () => void install(String(status?.update?.v ?? ""));
}

/** Sets the chip's message for ms milliseconds and redraws when it runs out. */
function say(text: string, ms: number, error?: string): void {
  message = { text, error, until: Date.now() + ms };
  later(ms, () => draw(lastFeed()));
}

async function checkForUpdates(): Promise<void> {
  say("Checking for updates…", 60000);
  await refreshFeed();
  const off = lastFeed()?.servicesOff;
  if (off) {
    say(String(off), 20000);
  } else {
    try {
      const status = await apiCall("feed/check");
      say("Up to date · " + String(status?.version ?? ""), 10000);
    } catch (err) {
      say("Couldn’t check for updates", 20000, (err instanceof Error && err.message) || "No answer");
    }
  }
  await refreshFeed();
}

async function install(version: string): Promise<void> {
  if (jobFollowing()) {
    showBanner("Wait until the videos are finished, then click the update button again.");
    return;
  }
  try {
    await apiCall("update/install");
  } catch (err) {
    showBanner(err instanceof Error ? err.message : String(err));
    return;
  }
  stopFeedPoll();
  const text = el("p", { text: `Installing Lumastrider ${version} and restarting…` });
  document.body.append(el("div", { class: "install-overlay", role: "status" }, text));
  const began = Date.now();
  later(1200, () => {
    repeat(700, () => {
      if (Date.now() - began >= 60000) text.textContent = "Lumastrider didn’t come back. Open it again from your Applications or Start menu.";
      apiCall("feed").then((s) => { if (s?.version === version) location.reload(); }, () => {});
    });
  });
}

export function wireUpdates(): void {
  byId("updChip").addEventListener("click", () => clickAction?.());
  byId("helpUpdates").addEventListener("click", () => void checkForUpdates());
  onFeed(draw);
}
