import assert from "node:assert/strict";
import { mock, test } from "node:test";
import { getSetting, setSetting, takeOver, writeSetting, type Store } from "./settings";

class MemoryStore implements Store {
  map = new Map<string, string>();
  constructor(entries: Record<string, string> = {}) {
    for (const [k, v] of Object.entries(entries)) this.map.set(k, v);
  }
  get length() {
    return this.map.size;
  }
  key(i: number) {
    return [...this.map.keys()][i] ?? null;
  }
  getItem(k: string) {
    return this.map.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.map.set(k, v);
  }
  removeItem(k: string) {
    this.map.delete(k);
  }
}

test("take-over of the program's stored copy", () => {
  const copy = JSON.stringify({ "mosaicor.mode": '"design"', "mosaicor.fps": '"25"', "ls.from": "browser" });
  const own = { "mosaicor.mode": '"batch"', "mosaicor.outDir": '"/x"', other: "kept" };
  const cases: [string, Record<string, string>, string, boolean, boolean, Record<string, string>][] = [
    // name, storage before, copy, own window, taken over, storage after
    ["own window takes a browser's copy over its own keys", own, copy, true, true,
      { other: "kept", "mosaicor.mode": '"design"', "mosaicor.fps": '"25"' }],
    ["a browser keeps its own keys", own, copy, false, false, own],
    ["own window keeps its keys against a window copy", own, copy.replace('"browser"', '"window"'), true, false, own],
    ["empty storage takes any copy", {}, copy.replace('"browser"', '"window"'), false, true,
      { "mosaicor.mode": '"design"', "mosaicor.fps": '"25"' }],
    ["a copy with only ls.from is never taken", {}, '{"ls.from":"browser"}', true, false, {}],
    ["an empty element is an empty copy", {}, "", true, false, {}],
    ["a copy that does not parse is skipped", { "mosaicor.mode": '"batch"' }, "{oops", true, false, { "mosaicor.mode": '"batch"' }],
  ];
  for (const [name, before, text, ownWindow, taken, after] of cases) {
    const store = new MemoryStore(before);
    assert.equal(takeOver(store, text, ownWindow), taken, name);
    assert.deepEqual(Object.fromEntries(store.map), after, name);
  }
});

test("settings decode, fall back, and ten quick changes make one mirror post 1.5 s after the last", async () => {
  const store = new MemoryStore({ "mosaicor.broken": "{not json" });
  const posts: { url: string; body: Record<string, string> }[] = [];
  Object.defineProperty(globalThis, "localStorage", { value: store, configurable: true });
  const realFetch = globalThis.fetch;
  globalThis.fetch = (async (url: string, init: RequestInit) => {
    posts.push({ url, body: JSON.parse(String(init.body)) });
    return new Response('{"ok":true}');
  }) as typeof fetch;
  mock.timers.enable({ apis: ["setTimeout"] });
  try {
    assert.equal(getSetting("broken", 5), 5);
    assert.equal(getSetting("missing", "x"), "x");
    for (let i = 0; i < 10; i++) {
      setSetting("fps", i);
      mock.timers.tick(100);
    }
    assert.equal(getSetting("fps", 0), 9);
    mock.timers.tick(1399);
    assert.equal(posts.length, 0);
    mock.timers.tick(1);
    assert.equal(posts.length, 1);
    assert.equal(posts[0].url, "/api/prefs");
    assert.deepEqual(posts[0].body, { "mosaicor.broken": "{not json", "mosaicor.fps": "9", "ls.from": "browser" });
    mock.timers.tick(5000);
    assert.equal(posts.length, 1);
  } finally {
    mock.timers.reset();
    globalThis.fetch = realFetch;
    delete (globalThis as { localStorage?: Store }).localStorage;
  }
});

test("a write the storage refuses is reported to the caller", () => {
  const store = new MemoryStore({});
  Object.defineProperty(globalThis, "localStorage", { value: store, configurable: true });
  try {
    assert.equal(writeSetting("design", { w: 1 }), true);
    assert.equal(store.getItem("mosaicor.design"), '{"w":1}');
    store.setItem = () => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
    assert.equal(writeSetting("design", { w: 2 }), false);
    assert.deepEqual(getSetting("design", null), { w: 1 }, "the last value that fitted stays");
  } finally {
    delete (globalThis as { localStorage?: Store }).localStorage;
  }
});
