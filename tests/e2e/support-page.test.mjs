// The support box in the page: opened from the Help menu, its checks and button states,
// the report preview with the page's state, saving, and sending to the fake service.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { testBinary } from './lib/app.mjs';
import { startFakeService } from './lib/fake-service.mjs';
import { withApp } from './lib/inpage.mjs';

async function openBox(page, url) {
  await page.goto(url);
  await page.locator('#helpBtn').click();
  await page.locator('#helpSupport').click();
  const box = page.locator('#supportBox');
  await box.waitFor();
  return box;
}

test('the release build checks the address, previews the report and saves it', { timeout: 90000 }, () =>
  withApp(({ browser, page: url }) => withPage(browser, 'support save', async (page) => {
    const box = await openBox(page, url);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'supNote');
    await page.keyboard.type('The preview froze');
    await typeInto(box.locator('#supEmail'), 'a@b');
    await box.locator('#supSend').click();
    const status = box.locator('#supStatus');
    await status.filter({ hasText: "That email address doesn't look right" }).waitFor();
    assert.match(await status.getAttribute('class'), /error/);

    await typeInto(box.locator('#supEmail'), 'me@x.org');
    await box.locator('#supSend').click();
    await status.filter({ hasText: 'Online services are off in this build' }).waitFor();

    await box.locator('summary').click();
    const preview = box.locator('#supPreview');
    await preview.filter({ hasText: 'Lumastrider support log' }).waitFor();
    const text = await preview.textContent();
    assert.match(text, /\nWhat happened:\nThe preview froze\n\nReply to: {8}me@x\.org\n/);
    assert.match(text, /\n {2}"section": "Converter",\n {2}"message": "",\n {2}"video": null,\n/);
    assert.match(text, /\n {2}"design": null,\n {2}"window": "\d+ × \d+",\n {2}"browser": "Mozilla/);

    await box.locator('#supSave').click();
    await status.filter({ hasText: 'Saved to your ' }).waitFor();
    assert.match(await status.textContent(), /^Saved to your \w+ folder as “Lumastrider support log [\d-]+ \d{4}\.txt”\. /);
    assert.match(await status.getAttribute('class'), /success/);
    assert.equal(await page.evaluate(() => localStorage.getItem('mosaicor.supEmail')), '"me@x.org"');
    await page.keyboard.press('Escape');
    await box.waitFor({ state: 'hidden' });
  })));

test('sending to the service shows the reference and empties the note', { timeout: 90000 }, () =>
  withApp(({ ns, browser, page: url }) => withPage(browser, 'support send', async (page) => {
    const fake = await startFakeService(ns);
    await fake.set({ replies: { '/api/support': { ok: true, ref: 'Q-7', email: '', error: '' } } });
    await fake.set({ fail: { '/api/support': { delayMs: 800 } } });
    const box = await openBox(page, url);
    await page.keyboard.type('Hello');
    await box.locator('#supSend').click();
    await box.locator('#supSend', { hasText: 'Sending…' }).waitFor();
    assert.equal(await box.locator('#supSave').isDisabled(), true);
    await box.locator('#supStatus', { hasText: 'Sent, thank you. Your reference is Q-7. We’ll reply to you by email.' }).waitFor();
    assert.equal(await box.locator('#supNote').inputValue(), '');
    assert.equal(await box.locator('#supSend').textContent(), 'Send');
    const [sent] = await fake.requests('/api/support');
    assert.match(sent.body.report, /"ticked": \[/);
  }), { program: testBinary }));
