// The frame loop of an animated build: frames painted in the page, sent to the server in
// batches while the next batch paints, and the stream closed (or cancelled on any failure).

import { apiCall, readAnswer, type AnswerOf } from "../api";
import { token } from "../env";
import type { StreamOpenRequest } from "../routes";
import { batchFrames } from "./buildname";

export const stoppedText = "stopped";

export type StreamOpen = StreamOpenRequest;

export interface StreamRun {
  /** Paints frame x of frames and returns its w × h RGBA pixels. */
  paint(x: number, frames: number): Promise<ArrayLike<number> & { length: number }> | (ArrayLike<number> & { length: number });
  /** Shown as the build goes: the share of frames painted, 0 to 100. */
  progress(percent: number): void;
  /** Whether the user pressed Stop. */
  stopped(): boolean;
}

// Painting holds the page; every so often it lets every other task run (clicks, drawing, the
// browser's own work), which a timer does and a posted message would not.
const workSpan = 100;
function pause(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Posts one batch of frames to the open stream. */
export async function sendFrames(id: string, bytes: Uint8Array<ArrayBuffer>): Promise<{ sent: number }> {
  const res = await fetch(`/api/design/stream/frames?id=${encodeURIComponent(id)}`, {
    method: "POST",
    headers: { "X-Token": token, "Content-Type": "application/octet-stream" },
    body: bytes,
  });
  return readAnswer(res.ok, res.status, res.statusText, await res.text()) as { sent: number };
}

/**
 * Streams every frame and returns the close's answer; any failure (a stop too) cancels the
 * stream first. A stop ends with null and no error.
 */
export async function streamBuild(open: StreamOpen, run: StreamRun): Promise<AnswerOf<"design/stream/close"> | null> {
  const { id } = await apiCall("design/stream/open", open);
  const frameBytes = open.w * open.h * 4;
  const B = batchFrames(open.w, open.h);
  // Two buffers: one fills while the other is on its way.
  const buffers = [new Uint8Array(new ArrayBuffer(B * frameBytes)), new Uint8Array(new ArrayBuffer(B * frameBytes))];
  let which = 0;
  let held = 0;
  let inFlight: Promise<unknown> | null = null;
  let worked = performance.now();
  try {
    for (let x = 0; x < open.frames; x++) {
      if (performance.now() - worked > workSpan) {
        await pause();
        worked = performance.now();
      }
      if (run.stopped()) throw new Error(stoppedText);
      const px = await run.paint(x, open.frames);
      buffers[which].set(px as ArrayLike<number>, held * frameBytes);
      held++;
      if (held === B || x === open.frames - 1) {
        if (inFlight) await inFlight;
        if (run.stopped()) throw new Error(stoppedText);
        inFlight = sendFrames(id, buffers[which].subarray(0, held * frameBytes));
        // A failed send fails the build at the next wait; until then it must not go unhandled.
        inFlight.catch(() => {});
        which ^= 1;
        held = 0;
        run.progress(Math.floor((x / open.frames) * 100));
      }
    }
    if (inFlight) await inFlight;
    return await apiCall("design/stream/close", { id });
  } catch (err) {
    if (inFlight) await inFlight.catch(() => {});
    await apiCall("design/stream/close", { id, cancel: true }).catch(() => {});
    if (err instanceof Error && err.message === stoppedText) return null;
    throw err;
  }
}
