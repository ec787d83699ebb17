// Waiting in end-to-end tests.
import assert from 'node:assert/strict';

// The limit of a wait for a program start, a first frame or a job: generous, because a loaded
// machine may take many times as long as a quiet one. The wait itself ends on the event.
export const loadedLimit = 120000;

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls fn every `every` ms until it answers something truthy, and returns that; fails the
// test after ms.
export async function until(what, fn, ms = 15000, every = 50) {
  for (const deadline = Date.now() + ms; ; await sleep(every)) {
    const v = await fn();
    if (v) return v;
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
  }
}
