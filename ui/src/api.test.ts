import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { apiCall, noResponse, readAnswer } from "./api";

test("readAnswer maps answers to results and errors", () => {
  const cases: [string, boolean, number, string, string, unknown][] = [
    // name, ok, status, status text, body, expected answer or Error message
    ["value", true, 200, "OK", '{"ok":true}\n', { ok: true }],
    ["null answer", true, 200, "OK", "null\n", null],
    ["operation error", false, 400, "Bad Request", '{"error":"a conversion is already running"}\n', new Error("a conversion is already running")],
    ["error escaped in transit", false, 400, "Bad Request", '{"error":"bad \\u003cname\\u003e"}', new Error("bad <name>")],
    ["error member on success", true, 200, "OK", '{"error":"Couldn’t reach it"}', new Error("Couldn’t reach it")],
    ["empty error member", true, 200, "OK", '{"ok":true,"error":""}', { ok: true, error: "" }],
    ["forbidden", false, 403, "Forbidden", "forbidden\n", new Error(noResponse)],
    ["plain 404", false, 404, "Not Found", "404 page not found\n", new Error(noResponse)],
    ["empty body", true, 200, "OK", "", new Error(noResponse)],
    ["failure without error", false, 500, "Internal Server Error", "{}", new Error("Internal Server Error")],
    ["failure without status text", false, 502, "", "[]", new Error("HTTP 502")],
  ];
  for (const [name, ok, status, statusText, body, want] of cases) {
    if (want instanceof Error) assert.throws(() => readAnswer(ok, status, statusText, body), want, name);
    else assert.deepEqual(readAnswer(ok, status, statusText, body), want, name);
  }
});

const realFetch = globalThis.fetch;
afterEach(() => {
  globalThis.fetch = realFetch;
});

test("apiCall posts JSON with the token header and reads the answer", async () => {
  const seen: { url: string; init: RequestInit }[] = [];
  globalThis.fetch = (async (url: string, init: RequestInit) => {
    seen.push({ url, init });
    return new Response('{"version":"1.29.0"}', { status: 200 });
  }) as typeof fetch;
  assert.deepEqual(await apiCall("info"), { version: "1.29.0" });
  await apiCall("log", { since: 7 });
  assert.equal(seen[0].url, "/api/info");
  assert.equal(seen[0].init.method, "POST");
  assert.equal(seen[0].init.body, "{}");
  assert.deepEqual(seen[0].init.headers, { "X-Token": "", "Content-Type": "application/json" });
  assert.equal(seen[1].init.body, '{"since":7}');
});

test("apiCall fails with the browser's own message when the network fails", async () => {
  globalThis.fetch = (async () => {
    throw new TypeError("Failed to fetch");
  }) as typeof fetch;
  await assert.rejects(apiCall("status"), { message: "Failed to fetch" });
});
