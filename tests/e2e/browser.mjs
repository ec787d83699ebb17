// Chromium for the page's browser tests: Debian's chromium found on PATH, driven by
// playwright-core (which never downloads a browser of its own).
import { accessSync, constants, mkdirSync } from "node:fs";
import { delimiter, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

// Both test folders (tests/e2e and the compiled build/ui-tests) lie two levels below the root.
const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

/** Failure screenshots are kept with the other test results. */
export const screenshotDir = join(root, "build", "test-results", "screenshots");

/** Returns the path of the chromium found first on PATH, or throws. */
export function findChromium() {
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {
        // not here
      }
    }
  }
  throw new Error("chromium not found on PATH");
}

/**
 * Starts a headless chromium. `executablePath` may name a wrapper that starts chromium
 * somewhere else (such as inside the program's network namespace); the sandbox is off only
 * when running as root, where chromium refuses to start with it.
 */
export async function launchBrowser({ executablePath = findChromium() } = {}) {
  const args = process.getuid?.() === 0 ? ["--no-sandbox"] : [];
  return chromium.launch({ executablePath, args, headless: true });
}

/**
 * Runs fn with a new page of the browser; when fn fails, a screenshot of the page named after
 * the test is kept in screenshotDir before the failure goes on.
 * @param {import("playwright-core").Browser} browser
 * @param {string} name
 * @param {(page: import("playwright-core").Page) => Promise<void>} fn
 */
export async function withPage(browser, name, fn) {
  const context = await browser.newContext({ viewport: { width: 1366, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  try {
    await fn(page);
  } catch (err) {
    mkdirSync(screenshotDir, { recursive: true });
    await page.screenshot({ path: join(screenshotDir, name.replace(/[^\w.-]+/g, "_") + ".png") }).catch(() => {});
    throw err;
  } finally {
    await context.close();
  }
}

/**
 * Types text into a field as a person does: a click into it, everything selected, the keys typed.
 * @param {import("playwright-core").Locator} field
 * @param {string} text
 */
export async function typeInto(field, text) {
  await field.click();
  await field.press('Control+A');
  await field.page().keyboard.type(text);
}

/**
 * Waits until the element's box lies inside the window, clear of the sticky top bar and action bar
 * (a smooth scroll may still be on its way).
 * @param {import("playwright-core").Locator} locator
 */
export async function waitInView(locator, timeout = 5000) {
  const handle = await locator.elementHandle();
  await locator.page().waitForFunction((node) => {
    const box = node.getBoundingClientRect();
    const top = document.getElementById('topbar').getBoundingClientRect().bottom;
    const bar = document.getElementById('actionbar').getBoundingClientRect();
    const bottom = bar.height ? Math.min(innerHeight, bar.top) : innerHeight;
    return box.height > 0 && box.top >= top - 0.5 && box.bottom <= bottom + 0.5;
  }, handle, { timeout });
}
