// The names build: the strip in PNG pieces and the background picture sent to the server, its
// progress on the button, Stop, and the clip handed to the converter.

import { apiCall } from "../api";
import { loadSource } from "../converter/shared";
import { conv, storeSettings } from "../converter/settings";
import { paintBackground } from "./compose";
import { drawNamesStrip } from "./namesdraw";
import { namesBuildRefusal, namesChunks, type NamesStrip } from "./namesstrip";
import { namesOf } from "./namesfile";
import { newPicture } from "./surface";
import type { DesignDoc } from "./types";

export interface NamesRun {
  folder: string;
  window: number;
  /** The moment of the tile's animations the names are drawn at. */
  t: number;
  progress(text: string): void;
}

/** The background alone, window wide, as a PNG data URL. */
function backgroundPicture(doc: DesignDoc, window: number): string {
  const [canvas, ctx] = newPicture(window, doc.h);
  paintBackground(ctx, { ...doc, w: window }, 0, window);
  return canvas.toDataURL("image/png");
}

function chunkPictures(doc: DesignDoc, strip: NamesStrip, t: number): string[] {
  return namesChunks(strip.length).map(([x, w]) => {
    const [canvas, ctx] = newPicture(w, doc.h);
    drawNamesStrip(ctx, strip, x, 0, w, doc.h, false, t);
    return canvas.toDataURL("image/png");
  });
}

let stopAsked = false;

function postCancel(): void {
  apiCall("design/names/cancel").catch(() => undefined);
}

/**
 * Stops the names build. Stop may come before the server has begun, so the build checks the
 * flag before posting and the progress poll asks again once the server reports it running.
 */
export function stopNamesBuild(): void {
  stopAsked = true;
  postCancel();
}

/** Builds the names scroller; a refusal or a server error throws, a stopped build ends quietly. */
export async function namesBuild(doc: DesignDoc, strip: NamesStrip, run: NamesRun): Promise<void> {
  const refusal = namesBuildRefusal(doc, strip);
  if (refusal) throw new Error(refusal);
  stopAsked = false;
  const chunks = chunkPictures(doc, strip, run.t);
  const background = backgroundPicture(doc, run.window);
  if (stopAsked) return;
  const poll = setInterval(() => {
    apiCall("design/names/progress").then((p) => {
      if (!p.running) return;
      if (stopAsked) postCancel();
      else run.progress(`Building… ${Math.floor(p.done * 100)}%`);
    }, () => undefined);
  }, 1000);
  try {
    const answer = await apiCall("design/names", {
      name: doc.name, folder: run.folder, design: JSON.stringify(doc), names: namesOf(doc.names.text), chunks, background,
      window: run.window, speed: doc.names.speed, loop: doc.names.loop,
    });
    if (answer.cancelled) return;
    document.querySelector<HTMLInputElement>("input[name=appmode][value=convert]")?.click();
    conv.lenChoice = "0";
    storeSettings();
    loadSource(answer);
  } finally {
    clearInterval(poll);
  }
}
