import assert from "node:assert/strict";
import { test } from "node:test";
import { batchFrames, fileBase, fileName } from "./buildname";
import { normalizeDoc } from "./doc";
import { streams } from "./road";
import { streamBuild, type StreamOpen } from "./stream";

test("a batch holds at most 250 frames and 48,000,000 bytes", () => {
  assert.equal(batchFrames(1280, 80), 117);
  assert.equal(batchFrames(1920, 1080), 5);
  assert.equal(batchFrames(13408, 80), 11);
  assert.equal(batchFrames(16, 8), 250);
  assert.equal(batchFrames(32768, 1080), 1);
});

test("file names: unsafe runs become '-', and a long base is cut at whole characters so its suffix stays", () => {
  assert.equal(fileBase(' a/b:*c '), "a-b-c");
  assert.equal(fileBase(" ?? "), "-");
  assert.equal(fileBase("  "), "Ribbon design");
  const long = "x".repeat(80);
  assert.equal(fileName(long, "_animated"), "x".repeat(71) + "_animated");
  const wide = "é".repeat(40); // 80 bytes
  const cut = fileName(wide, "_scroll");
  assert.equal(cut, "é".repeat(36) + "_scroll");
  assert.ok(new TextEncoder().encode(cut).length <= 80);
  assert.equal(fileName("€€€", "_scroll"), "€€€_scroll");
});

test("the road: animated designs and scrolls the picture road refuses stream", () => {
  const cases: [string, object, boolean][] = [
    ["a still tile", { mode: "static" }, false],
    ["a 30 s scroll", { mode: "scrolling", loop: 30, moves: 3 }, false],
    ["100 moves in 10 s", { mode: "scrolling", loop: 10, moves: 100, tc: { on: true } }, true],
    ["an hour with timecode", { mode: "scrolling", loop: 3600, moves: 10, tc: { on: true } }, true],
    ["an hour not scrolling", { mode: "static", loop: 3600, moves: 10, tc: { on: true } }, false],
    ["an animated layer", { layers: [{ type: "shape", anims: [{ type: "pulse" }] }] }, true],
  ];
  for (const [what, doc, want] of cases) assert.equal(streams(normalizeDoc(doc)), want, what);
});

interface Call { url: string; body: unknown; bytes: number }

function fakeFetch(calls: Call[], failAt = -1): typeof fetch {
  return (async (url: string, init: RequestInit) => {
    const bytes = init.body instanceof Uint8Array ? init.body.length : 0;
    calls.push({ url, body: bytes ? null : JSON.parse(String(init.body)), bytes });
    const n = calls.length - 1;
    let answer: unknown = { sent: 1 };
    if (url.endsWith("/open")) answer = { id: "s1", path: "/out/x.mov" };
    else if (url.endsWith("/close")) answer = { folder: "/out", info: { path: "/out/x.mov" }, path: "/out/x.mov" };
    if (n === failAt) return new Response("<html>gone</html>", { status: 502 });
    return new Response(JSON.stringify(answer), { status: 200 });
  }) as unknown as typeof fetch;
}

const open: StreamOpen = { name: "A", folder: "", design: "{}", file: "A_animated", w: 1280, h: 80, fps: 50, frames: 1500, music: null };
const frame = new Uint8Array(1280 * 80 * 4);

test("1500 frames of 1280 × 80 go in 13 posts and one close, one send at a time", async () => {
  const calls: Call[] = [];
  globalThis.fetch = fakeFetch(calls);
  const shown: number[] = [];
  const closed = await streamBuild(open, { paint: () => frame, progress: (p) => shown.push(p), stopped: () => false });
  assert.equal(closed?.path, "/out/x.mov");
  const posts = calls.filter((c) => c.url.includes("/frames?id=s1"));
  assert.equal(posts.length, 13);
  assert.deepEqual(posts.map((p) => p.bytes / frame.length), [...Array(12).fill(117), 96]);
  assert.deepEqual(calls.at(-1), { url: "/api/design/stream/close", body: { id: "s1" }, bytes: 0 });
  assert.equal(shown.at(-1), 99);
});

test("a stop closes with cancel and ends without an error; a non-JSON answer fails with the no-response text", async () => {
  const calls: Call[] = [];
  globalThis.fetch = fakeFetch(calls);
  let painted = 0;
  const stopped = await streamBuild(open, { paint: () => (painted++, frame), progress: () => {}, stopped: () => painted >= 300 });
  assert.equal(stopped, null);
  assert.deepEqual(calls.at(-1)!.body, { id: "s1", cancel: true });
  const failing: Call[] = [];
  globalThis.fetch = fakeFetch(failing, 2);
  await assert.rejects(streamBuild(open, { paint: () => frame, progress: () => {}, stopped: () => false }),
    /No response from the app\. Is it still running\?/);
  assert.deepEqual(failing.at(-1)!.body, { id: "s1", cancel: true });
});
