// Opening the Playout section: the first time the program's show becomes the working show and
// the long poll and the progress timer start; later times refresh the state and the displays.

import { apiCall } from "../api";
import { showBanner } from "../banner";
import { mode } from "../current";
import { drawProgress } from "./aircard";
import { desk, go, message, setView, showChanged } from "./desk";
import { keyCommand, takesTyping } from "./keys";
import { fillForm, fillVenues } from "./layout";
import { loadDisplays } from "./screenout";
import { fillSendForm } from "./sendbox";
import type { PlayView } from "../routes";

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Follows the program's state for the life of the page; a failure waits 2 s and asks again. */
async function follow(): Promise<void> {
  for (;;) {
    try {
      setView(await apiCall("playout/wait", {}, { ver: desk.view?.ver ?? 0 }));
    } catch {
      await sleep(2000);
    }
  }
}

let opening = false;

export async function openDesk(): Promise<void> {
  fillVenues();
  if (desk.started) {
    apiCall("playout/refresh").then(setView, () => {});
    void loadDisplays();
    return;
  }
  if (opening) return;
  opening = true;
  let v: PlayView;
  try {
    v = await apiCall("playout/refresh");
  } catch (err) {
    showBanner(message(err));
    return;
  } finally {
    opening = false;
  }
  desk.show = structuredClone(v.show);
  desk.started = true;
  setView(v);
  fillForm();
  fillSendForm();
  fillVenues();
  showChanged();
  void loadDisplays();
  void follow();
  setInterval(drawProgress, 200);
}

/** Replaces the working show with the program's (after a playlist period became the loop). */
export function takeShow(v: PlayView): void {
  desk.show = structuredClone(v.show);
  setView(v);
  fillForm();
  fillSendForm();
  showChanged();
}

/** The desk's keys, only in the Playout section and not while typing. */
export function wireKeys(): void {
  document.addEventListener("keydown", (e) => {
    if (mode !== "playout" || !desk.show) return;
    const t = e.target;
    const typing = t instanceof HTMLElement && takesTyping(t.tagName, t instanceof HTMLInputElement ? t.type : "", t.isContentEditable);
    const cmd = keyCommand(e, typing, desk.show.cues.slice(0, 9).map((c) => c.id));
    if (!cmd) return;
    e.preventDefault();
    void go(cmd);
  });
}
