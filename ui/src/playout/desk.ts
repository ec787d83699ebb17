// The desk's state: the working show it authors, the program's last state document, and the
// calls that change them (saving the show, commands, send settings).

import { apiCall } from "../api";
import { bannerResolved, showBanner } from "../banner";
import { Debounce } from "../settings";
import type { GoBody } from "./keys";
import { canAir } from "./status";
import type { PlayDisplay, PlayShow, PlayView, SendRequest } from "../routes";

export const desk = {
  /** The working show, edited in place; null until the first opening succeeds. */
  show: null as PlayShow | null,
  view: null as PlayView | null,
  displays: [] as PlayDisplay[],
  /** The program runs its own window. */
  native: false,
  started: false,
};

export function message(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

// The cause of the closed-output banner, which goes once the output opens or a sender starts.
const outputClosed = "output closed";

const viewListeners: (() => void)[] = [];
const showListeners: (() => void)[] = [];

/** Calls fn after every new state document. */
export function onView(fn: () => void): void {
  viewListeners.push(fn);
}

/** Calls fn after every edit of the working show (and when it is replaced). */
export function onShow(fn: () => void): void {
  showListeners.push(fn);
}

/** Takes a state document from any answer or long-poll return. */
export function setView(v: PlayView): void {
  desk.view = v;
  if (canAir(v)) bannerResolved(outputClosed);
  for (const fn of viewListeners) fn();
}

/** Redraws what shows the working show. */
export function showChanged(): void {
  for (const fn of showListeners) fn();
}

let posting: Promise<void> = Promise.resolve();

async function post(): Promise<void> {
  if (!desk.show) return;
  try {
    setView(await apiCall("playout/show", desk.show));
  } catch (err) {
    showBanner(message(err));
  }
}

/** An edit waits for its post. */
let due = false;
const saver = new Debounce(400, () => {
  due = false;
  posting = post();
});

/**
 * The working show was edited: redraw and post it whole, at once for additions (a newer edit
 * cancels a pending post), else after 400 ms without a further edit.
 */
export function edited(atOnce = false): void {
  showChanged();
  if (atOnce) {
    due = false;
    saver.drop();
    posting = post();
  } else {
    due = true;
    saver.schedule();
  }
}

/** Posts a pending edit now and waits for every post on its way (before the program replaces the show). */
export async function flushSave(): Promise<void> {
  if (due) {
    due = false;
    saver.drop();
    posting = post();
  }
  await posting;
}

/** Sends a command; a closed output is mentioned first and the command sent all the same. */
export async function go(body: GoBody | { kind: "loop"; index: number }): Promise<void> {
  if (desk.view && !canAir(desk.view)) {
    showBanner("The output isn’t open: open it (or send it over NDI or Syphon) first, under Output below; then this plays.",
      outputClosed);
  }
  try {
    setView(await apiCall("playout/go", body));
  } catch (err) {
    showBanner(message(err));
  }
}

function takeSendSettings(v: PlayView): void {
  if (!desk.show) return;
  desk.show.output.ndiName = v.show.output.ndiName;
  desk.show.output.syphonFlip = v.show.output.syphonFlip;
}

/** Posts changed send settings; on a refusal the banner shows why and the state is asked again. */
export async function send(body: SendRequest): Promise<void> {
  try {
    const v: PlayView = await apiCall("playout/send", body);
    takeSendSettings(v);
    setView(v);
  } catch (err) {
    showBanner(message(err));
    try {
      const v: PlayView = await apiCall("playout/state");
      takeSendSettings(v);
      setView(v);
    } catch {
      // the long poll brings the state
    }
  }
}
