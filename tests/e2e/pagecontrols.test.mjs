// The page's controls in Chromium against the real program, driven by real keys, clicks and the
// wheel: the Help menu and Escape, number fields under the wheel, the section switch's focus,
// the built-in symbols, the disabled look, live summaries and fields that tell their range.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { withApp } from './lib/inpage.mjs';
import { until } from './lib/wait.mjs';

const screens = [{ league: 'AFL', venue: 'Test Ground', screen: 'North ribbon', w: 1920, h: 80, on: false }];

// Runs body with the page loaded and its screen list shown.
const withLoaded = (name, body) => withApp(({ app, browser, page: url }) => withPage(browser, name, async (page) => {
  assert.equal((await app.api('/api/screens/save', { screens })).status, 200);
  await page.goto(url);
  await page.locator('#screensCard .card-head .hint', { hasText: /ticked/ }).waitFor();
  await body(page, app);
}));

const openSection = (page, label) => page.locator('#modes label', { hasText: label }).click();

// The average colour of a screenshot, read back through a canvas of the page.
const averageColour = (page, png) => page.evaluate(async (data) => {
  const img = new Image();
  img.src = `data:image/png;base64,${data}`;
  await img.decode();
  const canvas = Object.assign(document.createElement('canvas'), { width: img.width, height: img.height });
  const ctx = canvas.getContext('2d');
  ctx.drawImage(img, 0, 0);
  const px = ctx.getImageData(0, 0, img.width, img.height).data;
  const sum = [0, 0, 0];
  for (let i = 0; i < px.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += px[i + k];
  return sum.map((s) => Math.round(s / (px.length / 4)));
}, png.toString('base64'));

test('Escape closes Help; a click outside closes it and does nothing else', { timeout: 60000 }, () =>
  withLoaded('help menu', async (page) => {
    const list = page.locator('#helpList');
    await page.click('#helpBtn');
    await list.waitFor();
    await page.keyboard.press('Escape');
    await list.waitFor({ state: 'hidden' });

    // Opened again, a click on a tick below it only closes the menu.
    const tick = page.locator('.choices label', { hasText: 'MOV' }).locator('input');
    const before = await tick.isChecked();
    await page.click('#helpBtn');
    await list.waitFor();
    await tick.click();
    await list.waitFor({ state: 'hidden' });
    assert.equal(await tick.isChecked(), before, 'the click that closed the menu ticked nothing');
    await tick.click();
    assert.equal(await tick.isChecked(), !before, 'the next click ticks');

    // Escape from an item of the menu gives the focus back to its button.
    await page.click('#helpBtn');
    await page.locator('#helpSupport').focus();
    await page.keyboard.press('Escape');
    await list.waitFor({ state: 'hidden' });
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'helpBtn');
  }));

test('the wheel over a focused number field scrolls the page and leaves the value', { timeout: 60000 }, () =>
  withLoaded('wheel on a number field', async (page) => {
    await page.setViewportSize({ width: 1280, height: 500 });
    await openSection(page, 'Test pattern');
    await page.locator('#pVenue').selectOption('own');
    const width = page.locator('#pOwn .p-own-screen input[type=number]').first();
    await width.click();
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('mosaicor.pattern')).own[0].w);
    const y = await page.evaluate(() => scrollY);
    await page.mouse.wheel(0, 120);
    await until('the page to scroll', () => page.evaluate((from) => scrollY > from, y));
    assert.equal(await width.inputValue(), '1920');
    assert.equal(await stored(), 1920);
    assert.equal(await page.evaluate(() => document.activeElement?.matches('#pOwn input[type=number]')), true, 'the field keeps the focus');
  }));

test('the chosen section shows a focus ring unlike its fill when reached by Tab', { timeout: 60000 }, () =>
  withLoaded('section switch focus', async (page) => {
    await page.locator('#brand, .brand').first().click();
    for (let i = 0; i < 20; i++) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement?.getAttribute('name') === 'appmode')) break;
    }
    const ring = await page.evaluate(() => {
      const span = document.activeElement.nextElementSibling;
      const s = getComputedStyle(span);
      return { checked: document.activeElement.checked, style: s.outlineStyle, colour: s.outlineColor, fill: s.backgroundColor };
    });
    assert.equal(ring.checked, true, 'Tab lands on the chosen section');
    assert.notEqual(ring.style, 'none');
    assert.notEqual(ring.colour, ring.fill);
  }));

test('symbols come from the built-in font', { timeout: 60000 }, () =>
  withLoaded('symbol font', async (page) => {
    const faces = await page.evaluate(async () => {
      const found = {};
      for (const symbol of ['⏭', '▶', '■', '⚠', '✓', '✗']) {
        found[symbol] = (await document.fonts.load('13px "DejaVu Sans Symbols"', symbol)).length;
      }
      return found;
    });
    assert.deepEqual(Object.values(faces), [1, 1, 1, 1, 1, 1], JSON.stringify(faces));
    assert.match(await page.evaluate(() => getComputedStyle(document.body).fontFamily), /^"DejaVu Sans Symbols"/);
  }));

test('a disabled Make looks disabled; module fields tell their range; a clamped size says so', { timeout: 60000 }, () =>
  withLoaded('disabled look and ranges', async (page) => {
    await openSection(page, 'Test pattern');
    await page.locator('#pVenue').selectOption('own');
    const go = page.locator('#pGo');
    assert.equal(await go.isDisabled(), false);
    const live = await averageColour(page, await go.screenshot());
    await page.locator('#pScreens input[type=checkbox]').first().click();
    await page.locator('#pGoNote', { hasText: 'Tick at least one screen.' }).waitFor();
    assert.equal(await go.isDisabled(), true);
    await go.hover();
    const dead = await averageColour(page, await go.screenshot());
    // Live it is the accent blue; disabled it is a muted grey, not a dimmed blue.
    assert.ok(live[2] - live[0] > 80, `live ${live}`);
    assert.ok(Math.max(...dead) - Math.min(...dead) < 30, `disabled ${dead}`);
    assert.equal(await go.evaluate((b) => getComputedStyle(b).cursor), 'not-allowed');
    await page.locator('#pScreens input[type=checkbox]').first().click();

    await page.locator('#pType').selectOption('modules');
    const range = page.locator('#pModOpts .p-range').first();
    assert.equal(await range.textContent(), '1–4096');
    const calm = await range.evaluate((r) => getComputedStyle(r).color);
    await typeInto(page.locator('#pModW'), '5000');
    assert.notEqual(await range.evaluate((r) => getComputedStyle(r).color), calm, 'a width beyond 4096 marks the range');
    await typeInto(page.locator('#pModW'), '80');
    assert.equal(await range.evaluate((r) => getComputedStyle(r).color), calm);

    const width = page.locator('#pOwn .p-own-screen input[type=number]').first();
    await typeInto(width, '0');
    await page.keyboard.press('Tab');
    assert.equal(await width.inputValue(), '16');
    await page.locator('#pOwn', { hasText: 'A width is 16 to 65536 px: 0 is taken as 16.' }).waitFor();
  }));

test('the cabinet summary follows the typing and the field keeps the focus', { timeout: 60000 }, () =>
  withLoaded('cabinet summary', async (page) => {
    await openSection(page, 'Test pattern');
    await page.locator('#pVenue').selectOption('own');
    await page.locator('#pOwn button', { hasText: '+ Add cabinet layout' }).click();
    const across = page.locator('#pOwn .picker-cabs input[type=number]').first();
    await typeInto(across, '41');
    const each = page.locator('#pOwn .picker-cabs input[type=number]').nth(1);
    await typeInto(each, '320');
    await page.locator('#pOwn .picker-cabs', { hasText: '41 cabinets add up to 13,120 px' }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement?.matches('#pOwn .picker-cabs input')), true);
  }));

test('a refused pattern start stays across sections and goes once the ask changes', { timeout: 60000 }, () =>
  withLoaded('pattern refusal banner', async (page) => {
    await openSection(page, 'Test pattern');
    await page.locator('#pVenue').selectOption('own');
    await typeInto(page.locator('#pOwn .p-own-screen input[type=number]').first(), '1918');
    const types = page.locator('#pattern .p-types label');
    await types.filter({ hasText: 'HAP' }).click();
    await types.filter({ hasText: 'MP4' }).click();
    await page.locator('#pGo').click();
    const banner = page.locator('#banner');
    await banner.getByText('HAP', { exact: false }).waitFor();
    await openSection(page, 'Playlist');
    assert.equal(await banner.isVisible(), true, 'the banner stays in every section');
    await openSection(page, 'Test pattern');
    await types.filter({ hasText: 'MP4' }).click();
    await banner.waitFor({ state: 'hidden' });
  }));
