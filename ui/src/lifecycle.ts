// How the page ends: Quit, the farewell beacon, giving way to the own window; and the quiet
// status poll that keeps the program's idle watch from ending a process whose page is open.

import { apiCall } from "./api";
import { byId, el, replace } from "./dom";
import { inWindow, token } from "./env";
import { onFeed } from "./feed";
import { jobFollowing } from "./job";
import { dropMirror } from "./settings";
import { repeat, retire } from "./timers";

/** Stops all the page's work and replaces the whole page with a card of two lines. */
function endPage(title: string, text: string): void {
  retire();
  document.body.className = "";
  document.title = "Lumastrider";
  replace(document.body, el("section", { class: "card ended" }, el("h2", { text: title }), el("p", { text })));
}

function quit(): void {
  if (jobFollowing() && !confirm("Videos are still being made. Quit anyway?")) return;
  apiCall("quit").catch(() => {});
  endPage("Lumastrider has quit.", "You can close this window. Open the app again to make more videos.");
  window.close();
}

function handOver(): void {
  dropMirror();
  endPage("Lumastrider has its own window now.", "Your settings went with it. You can close this browser window.");
  setTimeout(() => window.close(), 2500);
}

export function wireLifecycle(): void {
  byId("quitBtn").addEventListener("click", quit);
  window.addEventListener("pagehide", (e) => {
    if (e.persisted) return; // kept for going back: not gone for good
    navigator.sendBeacon("/api/bye?t=" + encodeURIComponent(token), new Blob(["{}"], { type: "application/json" }));
  });
  if (!inWindow) {
    onFeed((status) => {
      if (status.ownWindow) handOver();
    });
  }
}

/** Every 20 s, while no job poll runs, posts "status" and ignores the answer. */
export function startStatusPoll(): void {
  repeat(20000, () => {
    if (!jobFollowing()) apiCall("status").catch(() => {});
  });
}
