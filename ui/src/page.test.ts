// The built page in Chromium against a stand-in for the program, for what the real program
// can't show yet (a stored copy from a browser, the own window taking over, failing links).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, test } from "node:test";
import { launchBrowser, withPage } from "../../tests/e2e/browser.mjs";

const token = "0123456789abcdef0123456789abcdef";
const placeholder = '<script type="application/json" id="lsPrefs">{}</script>';
const builtPage = readFileSync(new URL("../ui/min/index.html", import.meta.url), "utf8");

/** What the stand-in answers and what it was asked. */
const stub = {
  copy: "" as string, // the stored settings put into the page, as the program would
  feed: {} as Record<string, unknown>,
  openLinkFails: false,
  calls: [] as { path: string; body: any }[],
};

const server = http.createServer((req, res) => {
  let text = "";
  req.on("data", (c) => (text += c));
  req.on("end", () => {
    const url = new URL(req.url ?? "/", "http://x");
    if (url.pathname === "/") {
      res.setHeader("Content-Type", "text/html; charset=utf-8");
      res.end(stub.copy ? builtPage.replace(placeholder, placeholder.replace("{}", stub.copy)) : builtPage);
      return;
    }
    if ((req.headers["x-token"] || url.searchParams.get("t")) !== token) {
      res.statusCode = 403;
      res.end("forbidden\n");
      return;
    }
    const path = url.pathname.slice("/api/".length);
    stub.calls.push({ path, body: text ? JSON.parse(text) : null });
    const answers: Record<string, unknown> = {
      info: { copyright: "© 2026 Lumastrider", fileManager: "Explorer", version: "1.29.0" },
      status: { running: false },
      log: { lines: text.includes('"since":0') ? [{ n: 1, t: Date.now(), k: "info", s: "<b>not markup</b>" }] : null, last: 1 },
      feed: stub.feed,
    };
    res.setHeader("Content-Type", "application/json");
    if (path === "open-link" && stub.openLinkFails) {
      res.statusCode = 400;
      res.end('{"error":"no browser"}\n');
      return;
    }
    res.end(JSON.stringify(answers[path] ?? { ok: true }) + "\n");
  });
});

let browser: Awaited<ReturnType<typeof launchBrowser>>;
let base = "";
before(async () => {
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server.close();
});

function reset(changes: Partial<typeof stub> = {}) {
  Object.assign(stub, { copy: "", feed: {}, openLinkFails: false, calls: [] }, changes);
}

const posts = (path: string) => stub.calls.filter((c) => c.path === path);

/** Waits until the stand-in has been asked for path, for at most 30 s (a loaded machine is slow). */
async function asked(path: string) {
  for (let waited = 0; posts(path).length === 0 && waited < 30000; waited += 50) await new Promise((r) => setTimeout(r, 50));
  return posts(path);
}

test("the own window takes over a browser's stored copy and mirrors it back as its own", async () => {
  reset({ copy: JSON.stringify({ "mosaicor.mode": '"batch"', "mosaicor.diagOpen": "false", "ls.from": "browser" }) });
  await withPage(browser, "own window take-over", async (page) => {
    await page.goto(`${base}/?t=${token}&w=1`);
    assert.equal(await page.getAttribute("body", "class"), "batching");
    assert.equal(await page.isChecked("input[name=appmode][value=batch]"), true);
    assert.equal(await page.textContent("#diagToggle"), "Show");
    await page.waitForFunction(() => document.getElementById("version")?.textContent === "v1.29.0");
    const [post] = await asked("prefs");
    assert.deepEqual(post?.body, { "mosaicor.mode": '"batch"', "mosaicor.diagOpen": "false", "ls.from": "window" });
    assert.equal(posts("log").length, 0, "a closed panel does not poll the log");
  });
});

test("log lines show as text; Copy log copies them; Clear keeps them away", async () => {
  reset();
  await withPage(browser, "diagnostics", async (page) => {
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.goto(`${base}/?t=${token}`);
    const row = page.locator("#terminal > div.k-info");
    await row.waitFor();
    assert.match((await row.textContent()) ?? "", /^\d\d:\d\d:\d\d {2}<b>not markup<\/b>$/);
    await page.click("#diagCopy");
    await page.waitForFunction(() => document.getElementById("diagCopy")?.textContent === "Copied");
    assert.match(await page.evaluate(() => navigator.clipboard.readText()), /<b>not markup<\/b>$/);
    await page.click("#diagClear");
    await page.waitForTimeout(1200);
    assert.equal(await page.locator("#terminal > div").count(), 0);
    assert.equal(posts("log").at(-1)?.body.since, 1);
  });
});

test("https links go to the program, and open a window themselves when it can't", async () => {
  reset();
  await withPage(browser, "outside links", async (page) => {
    // The outside site itself is never fetched.
    await page.context().route(/^https:/, (route) => route.fulfill({ body: "elsewhere" }));
    await page.goto(`${base}/?t=${token}`);
    const guide = await page.getAttribute("#guideLink", "href");
    assert.match(guide ?? "", /^https:\/\//);
    await page.click("#helpBtn");
    await page.click("#guideLink");
    assert.equal(await page.isHidden("#helpList"), true, "the menu closes");
    assert.deepEqual((await asked("open-link")).map((c) => c.body), [{ url: guide }]);

    stub.openLinkFails = true;
    const popup = page.context().waitForEvent("page");
    await page.click("#helpBtn");
    await page.click("#guideLink");
    assert.equal((await popup).url(), guide);
  });
});

test("a browser page gives way when the program has its own window", async () => {
  reset({ feed: { ownWindow: true } });
  await withPage(browser, "own window hand-over", async (page) => {
    await page.goto(`${base}/?t=${token}`);
    await page.getByText("Lumastrider has its own window now.").waitFor();
    assert.equal(await page.isVisible("text=Your settings went with it. You can close this browser window."), true);
    assert.equal(await page.locator("#topbar").count(), 0);
  });
});
