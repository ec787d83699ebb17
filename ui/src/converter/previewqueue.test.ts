import assert from "node:assert/strict";
import { test } from "node:test";
import { PreviewQueue, type Timers } from "./previewqueue";

// A clock that runs timers only when told to.
class FakeTimers implements Timers {
  now = 0;
  private due = new Map<number, { at: number; fn: () => void }>();
  private next = 1;
  set(fn: () => void, ms: number) {
    const id = this.next++;
    this.due.set(id, { at: this.now + ms, fn });
    return id;
  }
  clear(id: unknown) {
    this.due.delete(id as number);
  }
  async advance(ms: number) {
    this.now += ms;
    for (const [id, t] of [...this.due]) {
      if (t.at <= this.now) {
        this.due.delete(id);
        t.fn();
      }
    }
    await new Promise((r) => setImmediate(r));
  }
}

function setup() {
  const timers = new FakeTimers();
  const at = { value: 0 };
  const sent: string[] = [];
  let release: (() => void) | null = null;
  let hold = false;
  let failNext = false;
  const queue = new PreviewQueue(() => JSON.stringify({ at: at.value }), (text) => {
    sent.push(text);
    if (failNext) {
      failNext = false;
      return Promise.reject(new Error("no"));
    }
    return hold ? new Promise<void>((r) => (release = r)) : Promise.resolve();
  }, timers);
  return {
    timers, at, sent, queue,
    hold: () => (hold = true),
    release: () => release?.(),
    failNext: () => (failNext = true),
  };
}

test("slider moves within the pause send one request, and the value last sent none", async () => {
  const t = setup();
  for (const v of [1, 2, 3, 4]) {
    t.at.value = v;
    t.queue.ask(250);
    await t.timers.advance(50);
  }
  assert.equal(t.sent.length, 0);
  await t.timers.advance(250);
  assert.deepEqual(t.sent, ['{"at":4}']);
  t.at.value = 5;
  t.queue.ask(250);
  await t.timers.advance(100);
  t.at.value = 4;
  t.queue.ask(250);
  await t.timers.advance(300);
  assert.equal(t.sent.length, 1);
});

test("a change during a request runs one more afterwards; a failed one is forgotten", async () => {
  const t = setup();
  t.hold();
  t.queue.ask();
  await t.timers.advance(450);
  for (const v of [7, 8]) {
    t.at.value = v;
    t.queue.ask();
    await t.timers.advance(450);
  }
  assert.equal(t.sent.length, 1);
  t.release();
  await t.timers.advance(0);
  t.release();
  await t.timers.advance(0);
  assert.deepEqual(t.sent, ['{"at":0}', '{"at":8}']);

  const u = setup();
  u.failNext();
  u.queue.ask();
  await u.timers.advance(450);
  u.queue.ask();
  await u.timers.advance(450);
  assert.equal(u.sent.length, 2);
});
