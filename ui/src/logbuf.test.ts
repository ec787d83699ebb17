import assert from "node:assert/strict";
import { test } from "node:test";
import { LogCopy, LogFollower, fmtLine, type LogLine } from "./logbuf";

const at = new Date(2026, 11, 27, 9, 5, 7).getTime();
const line = (n: number, k = "info", s = `line ${n}`): LogLine => ({ n, t: at, k, s });

test("lines read as local time, two blanks, $ for commands, and the text", () => {
  assert.equal(fmtLine(line(1, "info", "Lumastrider 1.29.0")), "09:05:07  Lumastrider 1.29.0");
  assert.equal(fmtLine(line(2, "cmd", 'ffmpeg -i "a b.mp4"')), '09:05:07  $ ffmpeg -i "a b.mp4"');
  assert.equal(fmtLine({ n: 3, t: new Date(2026, 0, 1, 23, 0, 0).getTime(), k: "err", s: "" }), "23:00:00  ");
});

test("the copy keeps the newest 3000 lines", () => {
  const copy = new LogCopy();
  copy.add(Array.from({ length: 2000 }, (_, i) => line(i + 1)));
  copy.add(Array.from({ length: 2000 }, (_, i) => line(i + 2001)));
  assert.equal(copy.lines.length, 3000);
  assert.equal(copy.lines[0].n, 1001);
  assert.equal(copy.text().split("\n").at(-1), "09:05:07  line 4000");
});

test("the follower passes last on, retries after a failure and never asks twice at once", async () => {
  const asked: number[] = [];
  const answers: (() => Promise<{ lines: LogLine[] | null; last: number }>)[] = [
    async () => ({ lines: [line(1), line(2), line(3)], last: 3 }),
    async () => Promise.reject(new Error("gone")),
    async () => ({ lines: [line(4), line(5)], last: 5 }),
    async () => ({ lines: null, last: 5 }),
  ];
  const copy = new LogCopy();
  const follower = new LogFollower((since) => {
    asked.push(since);
    return answers.shift()!();
  }, (lines) => copy.add(lines));

  await Promise.all([follower.tick(), follower.tick()]);
  assert.deepEqual(asked, [0]);
  copy.clear(); // cleared lines do not come back: the since number stays
  await follower.tick();
  await follower.tick();
  await follower.tick();
  assert.deepEqual(asked, [0, 3, 3, 5]);
  assert.deepEqual(copy.lines.map((l) => l.n), [4, 5]);
});
