// The Screens card in Chromium against the real program: ticks, full lengths and zones reach
// the saved list, and a reload shows them.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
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
    await page.keyboard.type('Zoned');
    const editor = card.locator('.picker-editor').last();
    await typeInto(editor.locator('input[type=number]').first(), '1000');
    await editor.locator('button', { hasText: '+ Add blackout zone' }).click();
    await savedWithin(file, 1000, (list) => list.some((s) => s.screen === 'Zoned' && s.w === 1000
      && JSON.stringify(s.gaps) === '[{"from":450,"to":550}]'));
  })));

// Whether the element has the keyboard focus.
const focused = (locator) => locator.evaluate((e) => e === document.activeElement);

// The horizontal space in px between two texts shown in one element.
function gapBetween(locator, a, b) {
  return locator.evaluate((node, [a, b]) => {
    const box = (text) => {
      const walk = document.createTreeWalker(node, NodeFilter.SHOW_TEXT);
      for (let t = walk.nextNode(); t; t = walk.nextNode()) {
        const at = t.data.indexOf(text);
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(t, at);
        range.setEnd(t, at + text.length);
        return range.getBoundingClientRect();
      }
      throw new Error(`“${text}” is not shown`);
    };
    return box(b).left - box(a).right;
  }, [a, b]);
}

test('typing in the custom sizes and editors: counts, ticks, focus and the next click', { timeout: 60000 }, () =>
  withApp(({ dirs, browser, page: url }) => withPage(browser, 'picker editors', async (page) => {
    const file = path.join(dirs.app, 'screens.json');
    const card = page.locator('#screensCard');
    const hint = card.locator('.card-head .hint');
    const tab = (name) => card.locator(`.picker-tab[data-tab="${name}"]`);
    await page.goto(url);
    await hint.filter({ hasText: /^2 screens ticked$/ }).waitFor();
    assert.equal(await card.locator('h2').textContent(), '2 Screens');

    // Typing a usable size ticks the slot, and every count and box on the card follows at once.
    await tab('custom').click();
    const slot = card.locator('.picker-item').first();
    await slot.locator('input[type=number]').nth(0).click();
    await page.keyboard.type('640');
    await page.keyboard.press('Tab');
    await page.keyboard.type('80');
    await hint.filter({ hasText: /^3 screens ticked$/ }).waitFor();
    assert.equal(await tab('ticked').textContent(), 'Ticked 3');
    assert.equal(await tab('custom').textContent(), 'Custom sizes 1');
    assert.equal(await slot.getByRole('checkbox', { name: 'Custom size 1' }).isChecked(), true);
    // The first click after typing lands.
    await card.locator('button', { hasText: 'Untick all' }).click();
    await hint.filter({ hasText: /^0 screens ticked$/ }).waitFor({ timeout: 5000 });
    assert.equal(await slot.getByRole('checkbox', { name: 'Custom size 1' }).isChecked(), false);

    await card.locator('button', { hasText: 'Edit list' }).click();
    await card.locator('button', { hasText: '+ Add screen' }).click();
    await page.keyboard.type('Zoned');
    const editor = card.locator('.picker-editor').last();

    // Zones: arrows step Start and Tab moves on, the focus staying in the editor throughout.
    await editor.locator('button', { hasText: '+ Add blackout zone' }).click();
    const zone = editor.locator('.picker-zones .picker-editrow').first();
    const [start, end] = [zone.locator('input').nth(0), zone.locator('input').nth(1)];
    assert.ok(await focused(start), 'a new zone puts the cursor in its Start');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await start.inputValue(), '912');
    assert.ok(await focused(start), 'Start keeps the focus after the arrows');
    await page.keyboard.press('Tab');
    assert.ok(await focused(end), 'Tab from Start reaches End');
    await savedWithin(file, 3000, (list) => list.some((s) => s.screen === 'Zoned' && s.gaps?.[0]?.from === 912));

    // Typing a Start, then that zone's Remove: one click removes it.
    await typeInto(start, '100');
    await zone.locator('button', { hasText: 'Remove' }).click();
    assert.equal(await editor.locator('.picker-zones .picker-editrow').count(), 0);
    await savedWithin(file, 3000, (list) => list.some((s) => s.screen === 'Zoned' && !s.gaps));

    // Cabinets: the count steps with the arrows and Tab reaches the width; labels stand apart.
    await editor.locator('button', { hasText: '+ Add cabinet layout' }).click();
    await editor.locator('button', { hasText: '+ Rows of different heights' }).click();
    const run = editor.locator('.picker-cabs .picker-editrow').first();
    const count = run.locator('input').nth(0);
    await count.click();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    assert.equal(await count.inputValue(), '8');
    assert.ok(await focused(count), 'the count keeps the focus after the arrows');
    await page.keyboard.press('Tab');
    assert.ok(await focused(run.locator('input').nth(1)), 'Tab from the count reaches the width');
    await editor.locator('.picker-cabs', { hasText: '8 cabinets add up to 2,560 px' }).waitFor();
    const band = editor.locator('.picker-cabs .picker-editrow').nth(1);
    for (const [row, a, b] of [[run, 'across,', 'each'], [run, 'px', 'modules'], [band, 'down,', 'each']]) {
      assert.ok(await gapBetween(row, a, b) >= 3, `“${a}” and “${b}” stand apart`);
    }

    // Typing a width, then "Done": one click ends edit mode with the width saved.
    await typeInto(editor.locator('input[type=number]').first(), '1000');
    await card.locator('button', { hasText: 'Done' }).click();
    await card.locator('button', { hasText: 'Edit list' }).waitFor({ timeout: 5000 });
    await savedWithin(file, 3000, (list) => list.some((s) => s.screen === 'Zoned' && s.w === 1000));
  })));
