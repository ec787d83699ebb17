// The update chip in the page, driven by real clicks against the fake online service:
// "Check for updates" and its messages, an update that can't install, one that is ready,
// and installing it from the chip.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { withPage } from './browser.mjs';
import { exitWithin, testBinary } from './lib/app.mjs';
import { signedOffer, startFakeService } from './lib/fake-service.mjs';
import { withApp } from './lib/inpage.mjs';

const sha256 = (b) => crypto.createHash('sha256').update(b).digest('hex');

const offer = (file, over = {}) => signedOffer(file, { n: 'Faster starts.', ...over }).state;

test('the update chip: checking, its answers, an update that fails, one that installs', { timeout: 120000 }, async () => {
  // A copy of the test program, so the install replaces the copy.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ls-chip-'));
  const exe = path.join(folder, 'lumastrider');
  fs.copyFileSync(testBinary, exe);
  try {
    await withApp(({ ns, app, browser, page: url }) => withPage(browser, 'update chip', async (page) => {
      const fake = await startFakeService(ns);
      await page.goto(url);
      const chip = page.locator('#updChip');
      const checkForUpdates = async () => {
        await page.click('#helpBtn');
        await page.click('#helpUpdates');
      };
      const chipReads = (text) => page.locator('#updChip:visible', { hasText: text }).waitFor();

      // A slow answer shows the check under way, then the version that is up to date.
      await fake.set({ feed: {}, fail: { '/api/feed': { delayMs: 1500 } } });
      await checkForUpdates();
      await chipReads('Checking for updates…');
      await chipReads('Up to date · 1.29.0');
      assert.equal(await chip.evaluate((n) => n.classList.contains('warn')), false);
      await chip.click();
      await chip.waitFor({ state: 'hidden' });

      // A failed check: the warning style with the error as the tooltip.
      await fake.set({ fail: { '/api/feed': { status: 502, body: 'down' } } });
      await checkForUpdates();
      await chipReads('Couldn’t check for updates');
      assert.equal(await chip.evaluate((n) => n.classList.contains('warn')), true);
      assert.match(await chip.getAttribute('title'), /502 Bad Gateway/);

      // An offer whose download doesn't match: the chip says it can't install; a click explains.
      const script = Buffer.from('#!/bin/sh\nexit 0\n');
      await fake.set({ fail: {}, ...offer(script, { z: 1 }) });
      await checkForUpdates();
      await chipReads('Update 99.0.0 can’t install here');
      await chip.click();
      await page.locator('#banner:visible', { hasText: "Update 99.0.0: The downloaded update didn't match" }).waitFor();

      // A good offer becomes ready; its tooltip carries the notes; a click installs it.
      await fake.set(offer(script));
      await checkForUpdates();
      await chipReads('Update 99.0.0 ready · Restart');
      assert.match(await chip.getAttribute('title'), /^What’s new:\nFaster starts\.\n\nClick to install it now\./);
      await chip.click();
      await page.locator('.install-overlay', { hasText: 'Installing Lumastrider 99.0.0 and restarting…' }).waitFor();
      await exitWithin(app, 10000);
      assert.equal(sha256(fs.readFileSync(exe)), sha256(script));
    }), { program: exe });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('in the release build "Check for updates" says the online services are off', { timeout: 60000 }, () =>
  withApp(({ browser, page: url }) => withPage(browser, 'update chip off', async (page) => {
    await page.goto(url);
    await page.click('#helpBtn');
    await page.click('#helpUpdates');
    const chip = page.locator('#updChip:visible', { hasText: 'Online services are off in this build' });
    await chip.waitFor();
    assert.equal(await chip.evaluate((n) => n.classList.contains('warn')), false);
  })));
