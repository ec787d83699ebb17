// The Screens card in Chromium against the real program: ticks, full lengths and zones reach
// the saved list, and a reload shows them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';

// Waits until the saved list passes check, at most ms.
async function savedWithin(file, ms, check) {
  const since = Date.now();
  for (;;) {
    const text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
    if (text && check(JSON.parse(text).screens)) return;
    assert.ok(Date.now() - since < ms, `screens.json did not change within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

test('ticks, full lengths and a new zone are saved and come back', { timeout: 60000 }, () =>
  withApp(({ dirs, browser, page: url }) => withPage(browser, 'screen picker', async (page) => {
    const file = path.join(dirs.app, 'screens.json');
    const card = page.locator('#screensCard');
    await page.goto(url);
    await card.locator('.card-head .hint', { hasText: /^2 screens ticked$/ }).waitFor();
    assert.equal(await card.locator('.picker-tab.on').getAttribute('data-tab'), 'A-League');

    // Ticking a board saves it within a second.
    const row = card.locator('.picker-row').filter({ has: page.locator('input:not(:checked)') }).first();
    const name = await row.locator('.picker-name').textContent();
    await row.locator('input').click();
    await savedWithin(file, 1000, (list) => list.filter((s) => s.on).length === 3);
    await page.reload();
    await card.locator('.card-head .hint', { hasText: /^3 screens ticked$/ }).waitFor();
    assert.equal(await card.locator('.picker-row', { hasText: name }).locator('input').isChecked(), true);

    // A full length ticks the boards of its tiles, so no tile is missing.
    await card.locator('.picker-tab[data-tab="AFL"]').click();
    const venue = card.locator('.picker-venue', { hasText: 'Optus Stadium' });
    await venue.locator('.picker-row', { hasText: 'whole ribbon' }).first().locator('input').click();
    assert.equal(await venue.locator('.picker-warn').count(), 0);
    await savedWithin(file, 1000, (list) => list.some((s) => s.venue === 'Optus Stadium' && s.on));

    // A new blackout zone on a 1000 px board.
    await card.locator('button', { hasText: 'Edit list' }).click();
    await card.locator('button', { hasText: '+ Add screen' }).click();
    await card.locator('.picker-boardname:focus').fill('Zoned');
    const editor = card.locator('.picker-editor').nth(await indexOfZoned(card));
    const width = editor.locator('input[type=number]').first();
    await width.fill('1000');
    await width.dispatchEvent('change');
    await editor.locator('button', { hasText: '+ Add blackout zone' }).click();
    await savedWithin(file, 1000, (list) => list.some((s) => s.screen === 'Zoned' && s.w === 1000
      && JSON.stringify(s.gaps) === '[{"from":450,"to":550}]'));
  })));

// Returns the index of the editor whose name field reads "Zoned".
async function indexOfZoned(card) {
  const names = await card.locator('.picker-boardname').evaluateAll((els) => els.map((e) => e.value));
  return names.indexOf('Zoned');
}
