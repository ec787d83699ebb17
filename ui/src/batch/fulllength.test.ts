import assert from "node:assert/strict";
import { test } from "node:test";
import type { FullLength } from "../picker/fulllength";
import type { Screen } from "../picker/screen";
import { listed } from "./files";
import { fullIntro, fullRequest, NewestFull, setLines, type FullAnswer } from "./fulllength";

const field: FullLength = {
  name: "Field 360", suffix: "F360", size: { w: 21392, h: 80 }, striped: { w: 7168, h: 240 }, rows: 3,
  tiles: [{ w: 8092, h: 80 }, { w: 4000, h: 80 }, { w: 8092, h: 80 }], note: "Made for the bowl.",
};

test("two requests in quick succession: only the second answer is used", async () => {
  const pending: ((v: unknown) => void)[] = [];
  const applied: FullAnswer[] = [];
  const asker = new NewestFull(() => new Promise((resolve) => pending.push(resolve)), (a) => applied.push(a));
  const first = asker.ask({ venue: "A", files: [] });
  const second = asker.ask({ venue: "B", files: [] });
  const again = asker.ask({ venue: "B", files: [] });
  assert.equal(pending.length, 2, "an unchanged request is not sent again");
  pending[1]({ defs: [field], sets: [] });
  pending[0]({ defs: [], sets: [{ name: "old", stem: "old", striped: { w: 1, h: 1 }, files: [] }] });
  await Promise.all([first, second, again]);
  assert.deepEqual(applied, [{ defs: [field], sets: [] }] as FullAnswer[]);

  const failing = new NewestFull(() => Promise.reject(new Error("isn't built yet")), (a) => applied.push(a));
  await failing.ask({ venue: "A", files: [] });
  assert.deepEqual(applied[1], { defs: [], sets: [] });
});

test("the request sends each ticked file with the sizes of its boards", () => {
  const boards: Screen[] = [{ venue: "V", screen: "A", w: 8092, h: 80, on: false }, { venue: "V", screen: "B", w: 4000, h: 80, on: false }];
  const files = [
    listed({ path: "/v/Bank_8092x80.mov", name: "Bank_8092x80.mov", w: 8092, h: 80, fps: 25, duration: 30, screens: [0] }),
    listed({ path: "/v/Other.mov", name: "Other.mov", w: 1, h: 1, fps: 25, duration: 30, screens: [] }),
  ];
  assert.deepEqual(fullRequest("V", files, boards), { venue: "V", files: [{ path: "/v/Bank_8092x80.mov", sizes: [{ w: 8092, h: 80 }] }] });
});

test("the box's texts", () => {
  assert.equal(fullIntro("Optus Stadium", [field, { ...field, name: "Ring", tiles: [{ w: 1000, h: 80 }], note: "" }]),
    "Optus Stadium also takes each ribbon whole, put together from its tiles and delivered striped (in rows, one under the other): "
    + "Field 360 21,392 × 80 from the 8,092 × 80 and 4,000 × 80 tiles, as 7,168 × 240. Made for the bowl. "
    + "Ring 21,392 × 80 from the 1,000 × 80 tile, as 7,168 × 240."
    + " Tile files that share a name, like Bank_3122x108.mov, Bank_1380x48.mov and Bank_1764x48.mov, are put together.");

  const tile = (name: string) => listed({ path: "/v/" + name, name, w: 8092, h: 80, fps: 25, duration: 30, screens: [0] });
  const files = [tile("Bank_8092x80.mov"), tile("Bank_4000x80.mov")];
  const sets = [{ name: "Field 360", stem: "Bank", striped: { w: 7168, h: 240 },
    files: ["/v/Bank_8092x80.mov", "/v/Bank_4000x80.mov", "/v/Bank_8092x80.mov"] }];
  assert.deepEqual(setLines({ defs: [field], sets }, files, true),
    ["✓ Bank: Field 360, 7168 × 240, from Bank_8092x80.mov + Bank_4000x80.mov"]);
  assert.equal(setLines({ defs: [field], sets }, files, false)[0][0], "○");
  assert.deepEqual(setLines({ defs: [field], sets: [] }, files, true),
    ["None yet: no ticked files make up a full set of tiles for one of these."]);
  assert.deepEqual(setLines({ defs: [field], sets: [] }, [], true), ["Add the tile files first."]);
});
