import assert from "node:assert/strict";
import { mock, test } from "node:test";
import { askPlan, onPlan, plan, schedulePlan, typingDelay } from "./plan";
import { noPlays, playsText } from "./rules";

/** Fetch stand-in: every call waits until the test answers it. */
function fakeFetch() {
  const waiting: { body: any; answer: (json: unknown, status?: number) => void }[] = [];
  globalThis.fetch = ((_url: string, init: { body: string }) => new Promise((resolve) => {
    waiting.push({ body: JSON.parse(init.body), answer: (json, status = 200) =>
      resolve({ ok: status === 200, status, statusText: "", text: async () => JSON.stringify(json) } as Response) });
  })) as typeof fetch;
  return waiting;
}

const answer = (warning: string) => ({ playlist: { sponsors: [], periods: [] }, sponsors: [], periods: [], warnings: [warning] });

test("only the latest plan call's answer is drawn", async () => {
  const calls = fakeFetch();
  let drawn = 0;
  onPlan(() => drawn++);
  const older = askPlan();
  const newer = askPlan();
  assert.equal(calls.length, 2);
  assert.ok("playlist" in calls[0].body);
  calls[1].answer(answer("newer"));
  await newer;
  calls[0].answer(answer("older"));
  await older;
  assert.deepEqual(plan.latest?.warnings, ["newer"]);
  assert.equal(drawn, 1);

  const failing = askPlan();
  calls[2].answer({ error: "bad playlist" }, 400);
  await failing;
  assert.equal(plan.latest, null);
  assert.equal(plan.error, "bad playlist");
});

test("quick typing sends one plan call, 400 ms after the last key", () => {
  const calls = fakeFetch();
  mock.timers.enable({ apis: ["setTimeout"] });
  try {
    for (let i = 0; i < 5; i++) {
      schedulePlan(typingDelay);
      mock.timers.tick(100);
    }
    assert.equal(calls.length, 0);
    mock.timers.tick(299);
    assert.equal(calls.length, 0);
    mock.timers.tick(1);
    assert.equal(calls.length, 1);
    schedulePlan();
    mock.timers.tick(150);
    assert.equal(calls.length, 2, "150 ms after any other change");
  } finally {
    mock.timers.reset();
  }
});

test("the plays note", () => {
  assert.equal(playsText({ count: 0 }), noPlays);
  const first = Date.UTC(2026, 2, 14, 15, 0, 0);
  const last = first + 3600_000;
  assert.equal(playsText({ count: 1, first, last }),
    `The player has logged 1 play for this match, from ${new Date(first).toLocaleString()} to ${new Date(last).toLocaleString()}. The proof of play reports what actually played.`);
  assert.match(playsText({ count: 12, first, last }), /^The player has logged 12 plays for this match, from /);
});
