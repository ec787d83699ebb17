// Brand kits and templates in the designer, in Chromium against the real program: a kit
// saved, renamed and deleted through the editor, a kit file opened, a template used.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { typeInto, withPage } from './browser.mjs';
import { openWithDesign } from './lib/designer.mjs';
import { withApp } from './lib/inpage.mjs';
import { makePNG } from './lib/png.mjs';

const design = {
  name: 'Match', w: 1340, h: 80, bg: '#000000',
  layers: [{ type: 'text', text: 'HELLO', font: 'DejaVu Sans', size: 40, color: '#ffffff', x: 10, y: 16 }],
};
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('mosaicor.design') ?? 'null'));

describe('brand kits and templates', { concurrency: true, timeout: 120000 }, () => {
  test('a kit is saved, renamed to one file, deleted; a kit file opens with its colours normalised', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'kits', async (page) => {
      page.on('dialog', (d) => void d.accept());
      await openWithDesign(page, url, design);
      const folder = path.join(dirs.docs, 'Lumastrider Designs', 'Brand kits');
      await page.locator('#dKit').selectOption('+new');
      await page.locator('#dKitEditor h3', { hasText: 'New brand kit' }).waitFor();
      await page.locator('#dKitName').click();
      await page.keyboard.type('Acme');
      const crest = path.join(dirs.home, 'Crest.png');
      fs.writeFileSync(crest, makePNG(1280, 640, () => [200, 0, 0, 255]));
      const logoChooser = page.waitForEvent('filechooser');
      await page.locator('#dKitEditor').getByRole('button', { name: '+ Logos…' }).click();
      await (await logoChooser).setFiles(crest);
      await page.locator('#dKitEditor img[alt=Crest]').waitFor();
      await page.locator('#dKitSave').click();
      await page.locator('#dKitUse').waitFor();
      assert.equal(await page.locator('#dKit').inputValue(), 'Acme');
      assert.deepEqual(fs.readdirSync(folder), ['Acme.lskit.json']);
      const kept = JSON.parse(fs.readFileSync(path.join(folder, 'Acme.lskit.json'), 'utf8'));
      assert.deepEqual(kept.logos.map((l) => [l.name, l.w, l.h, l.src.slice(0, 22)]), [['Crest', 640, 320, 'data:image/png;base64,']]);
      await page.locator('#dKitItems').getByRole('button', { name: 'Add Crest' }).click();
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).layers.some((l) => l.type === 'image' && l.h === 67));

      await page.locator('#dKitEdit').click();
      await page.locator('#dKitEditor h3', { hasText: 'Edit brand kit' }).waitFor();
      await page.locator('#dKitName').click();
      await page.keyboard.press('End');
      await page.keyboard.type(' FC');
      await page.locator('#dKitSave').click();
      await page.waitForFunction(() => document.querySelector('#dKit').value === 'Acme FC');
      assert.deepEqual(fs.readdirSync(folder), ['Acme FC.lskit.json']);

      await page.locator('#dKitEdit').click();
      await page.locator('#dKitDelete').click();
      await page.waitForFunction(() => document.querySelector('#dKit').value === '');
      assert.equal(await page.locator('#dKitItems').textContent(), 'Save a client’s colours, logos and fonts once, then use them in any design and template.');
      assert.deepEqual(fs.readdirSync(folder), []);

      const file = path.join(dirs.home, 'club.json');
      fs.writeFileSync(file, JSON.stringify({ kind: 'lumastrider-brand-kit', name: 'Club', roles: { bg: 'blue', main: '#FF0000' } }));
      const chooser = page.waitForEvent('filechooser');
      await page.locator('#dKit').selectOption('+open');
      await (await chooser).setFiles(file);
      await page.waitForFunction(() => document.querySelector('#dKit').value === 'Club');
      const titles = await page.locator('#dKitItems .d-swatch').evaluateAll((b) => b.map((x) => x.title.split(':')[0]));
      assert.deepEqual(titles, ['Background #0a1f44', 'Main colour #ff0000', 'Accent #ffd600', 'Text #ffffff']);
      await page.locator('#dKitUse').click();
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).bg === '#0a1f44');

      const bad = path.join(dirs.home, 'other.json');
      fs.writeFileSync(bad, '{"layers": []}');
      const again = page.waitForEvent('filechooser');
      await page.locator('#dKit').selectOption('+open');
      await (await again).setFiles(bad);
      await page.locator('#bannerText', { hasText: 'Couldn’t open other.json: it isn’t a Lumastrider brand kit' }).waitFor();

      await page.locator('#dKit').selectOption('+new');
      await page.locator('#dKitTake').click();
      assert.deepEqual(await page.locator('#dKitName').inputValue(), 'Match');
      assert.deepEqual([await page.locator('#dKitRole-bg').inputValue(), await page.locator('#dKitRole-text').inputValue()], ['#0a1f44', '#ffffff']);
    })));

  test('eight template cards; Use this on Goal! makes the new design', () =>
    withApp(({ browser, page: url }) => withPage(browser, 'templates', async (page) => {
      page.on('dialog', (d) => void d.accept());
      await openWithDesign(page, url, design);
      await page.locator('#dTemplates').click();
      await page.locator('.d-template').first().waitFor();
      assert.equal(await page.locator('.d-template').count(), 8);
      const size = await page.locator('.d-template canvas').first().evaluate((c) => [c.width, c.height]);
      assert.deepEqual(size, [1340, 80]);
      await page.locator('.d-template[data-id=goal] canvas').hover();
      await page.locator('.d-template[data-id=goal]').getByRole('button', { name: 'Use this' }).click();
      await page.waitForFunction(() => JSON.parse(localStorage.getItem('mosaicor.design')).template === 'goal');
      const doc = await stored(page);
      assert.deepEqual([doc.template, doc.w, doc.loop, doc.fx.length, doc.name], ['goal', 1340, 10, 4, 'Goal']);
      assert.equal(await page.locator('#dTemplateList').isHidden(), true);
    })));
});
