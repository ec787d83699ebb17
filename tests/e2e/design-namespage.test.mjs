// The designer's names scroller in Chromium against the real program: names typed and read
// from files, the clip built through the page and checked with ffprobe, Stop.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { withPage } from './browser.mjs';
import { openWithDesign } from './lib/designer.mjs';
import { withApp } from './lib/inpage.mjs';

const design = {
  name: 'Crew', w: 640, h: 80, mode: 'names', bg: '#102030',
  layers: [{ type: 'text', text: 'THANK YOU', font: 'DejaVu Sans', size: 40, color: '#ffffff', x: 10, y: 16 }],
};

function probe(file) {
  const r = spawnSync('ffprobe', ['-v', 'error', '-show_streams', '-of', 'json', file]);
  return JSON.parse(String(r.stdout)).streams[0];
}

async function typeNames(page, lines) {
  await page.locator('#dNamesText').click();
  for (const [i, line] of lines.entries()) {
    if (i) await page.keyboard.press('Enter');
    await page.keyboard.type(line);
  }
}

describe('the names scroller page', { concurrency: true, timeout: 180000 }, () => {
  test('typed names build a 13408 × 80 crawl that the converter takes as its source', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'names build', async (page) => {
      await openWithDesign(page, url, design);
      assert.equal(await page.locator('#dNamesCount').textContent(), 'No names yet');
      await typeNames(page, ['Ann', 'Bob', 'Cy']);
      assert.equal(await page.locator('#dNamesCount').textContent(), '3 names');
      // The true-size strip scrolls the names across: a white name reaches the strip's left half.
      await page.waitForFunction(() => {
        const c = document.querySelector('#dStrip');
        const px = c.getContext('2d').getImageData(0, 0, c.width / 2, c.height).data;
        for (let i = 0; i < px.length; i += 4) if (px[i] > 240 && px[i + 1] > 240 && px[i + 2] > 240) return true;
        return false;
      }, null, { timeout: 120000 });
      assert.match(await page.locator('#dNamesSpeedText').textContent(), /^150 px\/s at 80 px high · each name is on the 13408 px ribbon for 89 s · the clip is \d+ s \(\d+ px of names\)$/);
      await page.locator('#dNamesBuild').click();
      const folder = path.join(dirs.docs, 'Lumastrider Designs', 'Crew');
      await page.locator('#videoCard').getByText('Crew_names.mov').first().waitFor({ timeout: 120000 });
      assert.equal(fs.readFileSync(path.join(folder, 'Crew_names.txt'), 'utf8'), 'Ann\r\nBob\r\nCy\r\n');
      const s = probe(path.join(folder, 'Crew_names.mov'));
      assert.deepEqual([s.width, s.height], [13408, 80]);
      assert.equal(await page.locator('#dNamesStop').isHidden(), true);
      assert.equal(await page.locator('#banner').isHidden(), true);
    })));

  test('Stop during a names build leaves no clip and no banner', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'names stop', async (page) => {
      await openWithDesign(page, url, design);
      const list = path.join(dirs.home, 'many.txt');
      fs.writeFileSync(list, Array.from({ length: 400 }, (_, i) => `Volunteer number ${i + 1}`).join('\n'));
      const chooser = page.waitForEvent('filechooser');
      await page.locator('#dNamesLoad').click();
      await (await chooser).setFiles(list);
      await page.locator('#dNamesCount', { hasText: '400 names' }).waitFor();
      await page.locator('#dNamesBuild').click();
      await page.locator('#dNamesStop').click();
      await page.locator('#dNamesBuild', { hasText: 'Build names scroller' }).waitFor({ timeout: 120000 });
      await page.waitForFunction(() => document.querySelector('#dNamesBuild').disabled === false);
      assert.equal(await page.locator('#dNamesStop').isHidden(), true);
      assert.equal(await page.locator('#banner').isHidden(), true);
      const folder = path.join(dirs.docs, 'Lumastrider Designs', 'Crew');
      const left = fs.existsSync(folder) ? fs.readdirSync(folder).filter((f) => f.endsWith('.mov')) : [];
      assert.deepEqual(left, []);
      assert.equal(await page.evaluate(() => document.body.classList.contains('designing')), true, 'the page stays in the designer');
    })));

  test('names load from a CSV with its header; a list already there asks first; bad XML is refused', () =>
    withApp(({ browser, page: url, dirs }) => withPage(browser, 'names files', async (page) => {
      await openWithDesign(page, url, design);
      const csv = path.join(dirs.home, 'crew.csv');
      fs.writeFileSync(csv, '\uFEFFFirst name,Surname\r\nAnn,Lee\r\nBob,Ray\r\n');
      const pick = async (file) => {
        const chooser = page.waitForEvent('filechooser');
        await page.locator('#dNamesLoad').click();
        await (await chooser).setFiles(file);
      };
      await pick(csv);
      await page.locator('#dNamesCount', { hasText: '2 names' }).waitFor();
      assert.equal(await page.locator('#dNamesText').inputValue(), 'Ann Lee\nBob Ray');
      const asked = [];
      page.on('dialog', (d) => { asked.push(d.message()); void d.dismiss(); });
      await pick(csv);
      await page.waitForFunction(() => document.querySelector('#dNamesLoad').textContent === 'Load names…');
      assert.deepEqual(asked, ['Replace the 2 names in the list with the 2 names in crew.csv?']);
      const xml = path.join(dirs.home, 'crew.xml');
      fs.writeFileSync(xml, '<crew><name>Ann</crew>');
      await pick(xml);
      await page.locator('#bannerText', { hasText: 'Couldn’t read names from crew.xml: it isn’t valid XML' }).waitFor();
    })));
});
