// The client approvals box in the page against the fake service: the unseen badge, replies
// shown as text only, the six-ribbon limit, and a link made, shown and e-mailed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { testBinary, waitForCalls } from './lib/app.mjs';
import { startFakeService } from './lib/fake-service.mjs';
import { withApp } from './lib/inpage.mjs';
import { loadedLimit } from './lib/wait.mjs';

const hostile = `<img src=x onerror="document.title='pwned'">`;
const now = Math.floor(Date.now() / 1000);
const link = (id, title, replies) => ({ id, title, client: 'Acme', ready: true, status: 'waiting', created: now,
  expires: now + 86400 * 14, items: [{}], link: `https://example.test/${id}`,
  replies: replies.map((text) => ({ name: 'Sam', at: now, d: 'changes', text })) });

test('badge, replies as text, six ribbons at most, and a link made and mailed', { timeout: 180000 }, () => {
  const clip = path.join('/tmp', `approval-page-${process.pid}.mp4`);
  const made = spawnSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc2=s=640x64:r=25:d=1',
    '-c:v', 'libx264', '-preset', 'ultrafast', clip]);
  assert.equal(made.status, 0, String(made.stderr));
  return withApp(({ ns, dirs, browser, page: url }) => withPage(browser, 'approvals', async (page) => {
    const fake = await startFakeService(ns);
    await fake.set({ replies: {
      '/api/approval/list': { approvals: [link('x', 'Cup final', [hostile]), link('y', 'League', ['ok', 'fine'])] },
      '/api/approval/create': { token: 't0k', id: 'z', link: 'https://example.test/z' },
      '/api/approval/video': { ok: true } } });
    await page.goto(url);
    const title = await page.title();
    const badge = page.locator('#approvalsBadge');
    // The refresh 4 s after load counts two links with replies not seen.
    await page.locator('#approvalsBadge:not([hidden])', { hasText: '2' }).waitFor({ timeout: loadedLimit });

    await page.locator('#approvalsBtn').click();
    const box = page.locator('#approvalsBox');
    await box.locator('#apListTab').waitFor();
    assert.equal(await box.locator('#apSendTab').isHidden(), true);
    await badge.waitFor({ state: 'hidden' });
    assert.equal(await box.locator('#apTabList').textContent(), 'Sent links (2)');
    const cards = box.locator('.ap-card');
    await cards.nth(1).waitFor();
    assert.match(await cards.nth(0).textContent(), /Cup final · Acme/);
    assert.ok((await cards.nth(0).textContent()).includes(`Asked for changes. “${hostile}”`));
    assert.match(await cards.nth(1).textContent(), /\(2 replies, all on the link’s page\)/);
    assert.equal(await box.locator('#apCards img').count(), 0);
    assert.equal(await page.title(), title);
    assert.equal(await cards.locator('.pill.new').count(), 2, 'the replies were new when the tab opened');

    await box.locator('#apTabSend').click();
    for (let i = 0; i < 7; i++) {
      await box.locator('#apAdd').click();
      await box.locator('.ap-ribbon').nth(i).waitFor();
    }
    const ticks = box.locator('.ap-ribbon input[type=checkbox]');
    assert.deepEqual(await ticks.evaluateAll((all) => all.map((b) => b.checked)), [true, true, true, true, true, true, false]);
    assert.equal(await box.locator('#apMake').isDisabled(), false);
    await ticks.nth(6).click();
    assert.equal(await box.locator('#apSixNote').textContent(), 'One link can show up to 6 ribbons.');
    assert.equal(await box.locator('#apMake').isDisabled(), true);
    for (let i = 1; i < 7; i++) await ticks.nth(i).click();
    assert.equal(await box.locator('#apMake').isDisabled(), false);

    assert.equal(await box.locator('#apTitle').inputValue(), path.basename(clip, '.mp4'));
    await typeInto(box.locator('#apTitle'), 'Cup & final');
    await typeInto(box.locator('#apClient'), 'Jo');
    await box.locator('#apMake').click();
    await box.locator('#apDone:not([hidden])').waitFor({ timeout: loadedLimit });
    assert.equal(await box.locator('#apLink').inputValue(), 'https://example.test/z');
    const [create] = await fake.requests('/api/approval/create');
    assert.equal(create.body.title, 'Cup & final');
    assert.equal(create.body.days, 30);
    assert.equal(create.body.items.length, 1);
    await box.getByRole('button', { name: 'Email it…' }).click();
    const [[mailto]] = await waitForCalls(dirs, 'xdg-open');
    assert.ok(mailto.startsWith('mailto:?subject=Please%20approve:%20Cup%20%26%20final&body=Hi%20Jo%2C%0D%0A%0D%0A'), mailto);
    await page.keyboard.press('Escape');
    await box.waitFor({ state: 'hidden' });
  }), { program: testBinary, fakeTools: true, env: { DISPLAY: ':99', FAKE_ZENITY_OUT: clip } });
});
