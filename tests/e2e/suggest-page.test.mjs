// "Save to My screens…" with its "also send" box: sent to the fake online service by the
// test build; off, with its reason, in the release build, which has no service.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { testBinary } from './lib/app.mjs';
import { startFakeService } from './lib/fake-service.mjs';
import { withApp } from './lib/inpage.mjs';

// Loads the page, types a custom size and opens its save form once the first feed status
// is in; resolves the form's parts.
async function openSaveForm(page, url) {
  const feed = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/feed');
  await page.goto(url);
  await feed;
  const card = page.locator('#screensCard');
  await card.locator('.picker-tab[data-tab="custom"]').click();
  const slot = card.locator('.picker-item').first();
  await slot.locator('input[type=number]').nth(0).click();
  await page.keyboard.type('640');
  await page.keyboard.press('Tab');
  await page.keyboard.type('40');
  await slot.locator('button', { hasText: 'Save to My screens…' }).click();
  const form = slot.locator('.picker-form');
  await typeInto(form.getByPlaceholder('Venue or client'), 'Home');
  return { slot, form, send: form.locator('input[type=checkbox]') };
}

test('the release build saves without sending, and says why', { timeout: 60000 }, () =>
  withApp(({ browser, page: url }) => withPage(browser, 'suggest off', async (page) => {
    const { slot, form, send } = await openSaveForm(page, url);
    assert.equal(await send.isChecked(), false);
    assert.equal(await send.isDisabled(), true);
    assert.match(await form.locator('label', { has: page.locator('input[type=checkbox]') }).textContent(), /Online services are off in this build/);
    await form.locator('button', { hasText: 'Save' }).click();
    const msg = slot.locator('.picker-msg');
    await msg.filter({ hasText: 'Saved Home' }).waitFor();
    assert.doesNotMatch(await msg.textContent(), /send/i);
  })));

test('the test build sends the saved board as a suggestion', { timeout: 60000 }, () =>
  withApp(({ ns, browser, page: url }) => withPage(browser, 'suggest on', async (page) => {
    const fake = await startFakeService(ns);
    const { slot, form, send } = await openSaveForm(page, url);
    assert.equal(await send.isChecked(), true);
    await form.locator('button', { hasText: 'Save' }).click();
    await slot.locator('.picker-msg', { hasText: 'Sent to us' }).waitFor();
    const [sent] = await fake.requests('/api/suggest');
    assert.equal(sent.body.screen.venue, 'Home');
    assert.equal(sent.body.screen.w, 640);
    assert.equal(sent.body.screen.on, false);
  }), { program: testBinary }));
