// The page in Chromium against the real program, each test in a network namespace of its own
// (the browser is started inside it too).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { withPage } from './browser.mjs';
import { exitWithin } from './lib/app.mjs';
import { withApp } from './lib/inpage.mjs';

describe('the page in the real program', { concurrency: true, timeout: 60000 }, () => {
  test('the page loads with its version, six sections and the log', () => withApp(({ app, browser, page: url }) =>
    withPage(browser, 'page loads', async (page) => {
      await page.goto(url);
      await page.locator('#version', { hasText: 'v1.29.0' }).waitFor();
      assert.deepEqual(await page.locator('#modes label').allTextContents(),
        ['Converter', 'Designer', 'Batch', 'Test pattern', 'Playlist', 'Playout']);
      assert.equal(await page.isChecked('input[name=appmode][value=convert]'), true);
      assert.equal(await page.title(), 'Lumastrider');
      await page.locator('#terminal > div', { hasText: 'Lumastrider 1.29.0 on linux/amd64' }).waitFor();
    })));

  test('the section chosen is stored, reaches the program and comes back', () => withApp(async ({ dirs, browser, page: url }) => {
    const file = path.join(dirs.app, 'page-settings.json');
    await withPage(browser, 'settings mirror', async (page) => {
      await page.goto(url);
      await page.click('text=Designer');
      assert.equal(await page.getAttribute('body', 'class'), 'designing');
      const since = Date.now();
      while (!(fs.existsSync(file) && fs.readFileSync(file, 'utf8').includes('"mosaicor.mode":"\\"design\\""'))) {
        assert.ok(Date.now() - since < 2500, 'the setting did not reach page-settings.json');
        await new Promise((r) => setTimeout(r, 50));
      }
      await page.reload();
      assert.equal(await page.getAttribute('body', 'class'), 'designing');
    });
    // A browser with empty storage takes the program's copy over.
    await withPage(browser, 'settings copy', async (page) => {
      await page.goto(url);
      assert.equal(await page.getAttribute('body', 'class'), 'designing');
      assert.equal(await page.isChecked('input[name=appmode][value=design]'), true);
    });
  }));

  test('the top bar stays at the top at every scroll position, in a wide and a narrow window', () => withApp(({ browser, page: url }) =>
    withPage(browser, 'top bar', async (page) => {
      await page.goto(url);
      await page.locator('#screensCard .card-head .hint', { hasText: /ticked/ }).waitFor();
      for (const viewport of [{ width: 1280, height: 800 }, { width: 760, height: 560 }]) {
        await page.setViewportSize(viewport);
        const far = await page.evaluate(() => document.documentElement.scrollHeight - innerHeight);
        assert.ok(far > 1000, `the page scrolls (${far} px)`);
        await page.mouse.move(viewport.width / 2, viewport.height / 2);
        for (const y of [1500, far]) {
          await page.mouse.wheel(0, y - await page.evaluate(() => scrollY));
          await page.waitForFunction((y) => Math.abs(scrollY - y) < 2, y);
          const bar = await page.locator('#topbar').boundingBox();
          assert.equal(Math.round(bar.y), 0, `at ${viewport.width} × ${viewport.height}, scrolled to ${y}`);
          assert.equal(await page.locator('#quitBtn').isVisible(), true);
        }
        await page.mouse.wheel(0, -far);
        await page.waitForFunction(() => scrollY === 0);
      }
    })));

  test('a wrong token shows that the app can’t be reached', () => withApp(({ app, browser }) =>
    withPage(browser, 'wrong token', async (page) => {
      await page.goto(`${app.address}/?t=${'0'.repeat(32)}`);
      await page.locator('#bannerText', { hasText: 'Can’t reach the app. Open Lumastrider again.' }).waitFor();
      assert.equal(await page.textContent('#version'), '');
    })));

  test('Quit shows its text and the program exits 0', () => withApp(({ app, browser, page: url }) =>
    withPage(browser, 'quit', async (page) => {
      await page.goto(url);
      await page.locator('#version', { hasText: 'v1.29.0' }).waitFor();
      await page.click('#quitBtn');
      await page.getByText('Lumastrider has quit.').waitFor();
      assert.equal(await page.isVisible('text=You can close this window. Open the app again to make more videos.'), true);
      assert.deepEqual(await exitWithin(app, 3000), { code: 0, signal: null });
    })));

  test('closing the page says goodbye, and the program ends 10 s later', () => withApp(({ app, browser, page: url }) =>
    withPage(browser, 'goodbye', async (page) => {
      await page.goto(url);
      await page.locator('#version', { hasText: 'v1.29.0' }).waitFor();
      await page.close();
      assert.deepEqual(await exitWithin(app, 14000), { code: 0, signal: null });
      assert.match(app.stderr, /page closed, exiting/);
    })));
});
