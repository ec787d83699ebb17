import assert from "node:assert/strict";
import { test } from "node:test";
import { UndoHistory } from "./undo";

const logo = "data:image/png;base64," + "A".repeat(100_000);

test("undo goes back past a change not yet snapshotted, redo comes forward", () => {
  const states: [boolean, boolean][] = [];
  const h = new UndoHistory((u, r) => states.push([u, r]));
  const doc = { x: 1 };
  h.take(doc);
  doc.x = 2; // within the 400 ms, before its own snapshot
  const back = h.undo(doc) as { x: number };
  assert.deepEqual(back, { x: 1 });
  h.settle(back);
  assert.deepEqual(states.at(-1), [false, true]);
  assert.equal(h.busy, false);
  assert.deepEqual(h.redo(back), { x: 2 });
  h.settle({ x: 2 });
  assert.equal(h.undo({ x: 2 }) !== null, true);
  h.settle({ x: 1 });
  assert.equal(h.undo({ x: 1 }), null, "nothing before the first snapshot");
});

test("a snapshot while busy is skipped, and one taken later is cancelled by a direct one", async () => {
  const h = new UndoHistory();
  h.take({ a: 1 });
  h.busy = true;
  h.take({ a: 2 });
  h.busy = false;
  assert.equal(h.texts.length, 1);
  h.takeLater(() => ({ a: 3 }), 10);
  h.take({ a: 4 });
  await new Promise((r) => setTimeout(r, 30));
  assert.deepEqual(h.texts.map((t) => JSON.parse(t).a), [1, 4]);
});

test("a large picture is kept once, and let go when no snapshot holds it", () => {
  const h = new UndoHistory();
  h.take({ layers: [] });
  for (let x = 0; x < 20; x++) h.take({ layers: [{ src: logo, x }] });
  assert.equal(h.pooled, 1);
  assert.ok(h.texts.every((t) => t.length < 500), "each snapshot refers to the picture by key");
  assert.deepEqual(h.undo({ layers: [{ src: logo, x: 19 }] }), { layers: [{ src: logo, x: 18 }] });
  h.settle({ layers: [{ src: logo, x: 18 }] });

  // Paint strokes: each stroke replaces the picture; the strokes undone and overwritten go.
  const strokes = new UndoHistory();
  strokes.take({ src: "" });
  for (let i = 0; i < 5; i++) strokes.take({ src: logo + i });
  assert.equal(strokes.pooled, 5);
  for (let i = 0; i < 3; i++) strokes.settle(strokes.undo({ src: logo + (4 - i) }));
  strokes.take({ src: "" });
  assert.equal(strokes.pooled, 2, "only the strokes still in the past are kept");
});
