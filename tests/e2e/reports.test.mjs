// Proof of play through the API of the real program: the plays log (hand-written
// here) or the schedule become the plays CSV and PDF reports, read back with poppler
// and qpdf.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

function run(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  assert.equal(r.status, 0, `${cmd} ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
}
const pdfText = (file, page) => run('pdftotext', ['-layout', '-f', String(page), '-l', String(page), file, '-']);
const pdfInfo = (file) => Object.fromEntries(run('pdfinfo', [file]).split('\n').filter(Boolean)
  .map((l) => [l.slice(0, l.indexOf(':')), l.slice(l.indexOf(':') + 1).trim()]));

// The RGB of every pixel of page 1 at 72 dpi (one pixel a point).
function pagePixels(file) {
  const ppm = spawnSync('pdftoppm', ['-r', '72', '-f', '1', '-l', '1', file], { maxBuffer: 1 << 26 }).stdout;
  const header = ppm.subarray(0, 20).toString('latin1').split(/\s+/);
  const [w, h] = [Number(header[1]), Number(header[2])];
  const start = header.slice(0, 4).join(' ').length + 1;
  return { w, h, at: (x, y) => [...ppm.subarray(start + 3 * (y * w + x), start + 3 * (y * w + x) + 3)] };
}

const match = (name) => ({
  match: { name, date: '2026-03-14', kickoff: '15:00', venue: 'Arena' },
  screens: [{ name: 'North', w: 1920, h: 64, fps: 50 }, { name: 'South', w: 1280, h: 32, fps: 50 }],
  sponsors: [
    { id: 'a', name: 'Acme', client: 'Acme Ltd', seconds: 30, files: { North: '/v/acme.mp4' }, spots: { h1: 2 } },
    { id: 'b', name: 'Bolt', seconds: 20, files: {}, spots: {} },
  ],
  periods: [{ id: 'h1', name: '1st half', start: 0, seconds: 2700, fill: false }],
});

describe('proof of play', () => {
  let env, app, plays;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs, { env: { TZ: 'UTC' } });
    plays = path.join(env.dirs.app, 'plays');
    fs.mkdirSync(plays, { recursive: true });
  });
  after(() => env.cleanup());

  // Appends records of one match to the log file of 14 March 2026 (UTC here).
  const log = (matchName, recs) => fs.appendFileSync(path.join(plays, '2026-03-14.jsonl'), recs.map((r) => JSON.stringify({
    seconds: 30, sponsor: 'a', name: 'Acme', period: '1st half', screen: 'North', match: matchName, source: 'player', ...r,
  }) + '\n').join(''));
  const folder = (name) => path.join(env.dirs.docs, 'Lumastrider Playlists', `${name} 2026-03-14`, 'Proof of play');

  test('records of one play on three screens merge; the schedule can be asked for instead', async () => {
    log('Merge', [
      { at: '2026-03-14T15:00:00Z', screen: 'A' }, { at: '2026-03-14T15:00:00Z', screen: 'B' },
      { at: '2026-03-14T15:00:00Z', screen: 'C', file: '/v/c.mp4' }, { at: '2026-03-14T15:00:01.5Z', screen: 'A' },
    ]);
    const res = await app.api('/api/playlist/report', { playlist: match('Merge') });
    assert.equal(res.status, 200, res.body);
    const base = path.join(folder('Merge'), 'Merge 2026-03-14 proof of play');
    assert.deepEqual(res.json, {
      folder: folder('Merge'), files: [`${base}.csv`, `${base} - all sponsors.pdf`, `${base} - Acme.pdf`], logged: true, plays: 4,
    });
    const csv = fs.readFileSync(`${base}.csv`, 'utf8').split('\n');
    assert.equal(csv[0], 'Match,Date,Venue,Sponsor,Client,Period,Clock time,Time in period,Seconds on screen,Screens,Cut short,Video,Source');
    assert.equal(csv[1], 'Merge,2026-03-14,Arena,Acme,Acme Ltd,1st half,15:00:00,0:00,30,A; B; C,,c.mp4,Logged by the player');
    assert.equal(csv[2], 'Merge,2026-03-14,Arena,Acme,Acme Ltd,1st half,15:00:01,0:01,30,A,,,Logged by the player');
    assert.equal(csv.length, 4);

    const sched = await app.api('/api/playlist/report', { playlist: match('Merge'), schedule: true });
    assert.equal(sched.json.logged, false);
    assert.equal(sched.json.plays, 0);
    const rows = fs.readFileSync(`${base}.csv`, 'utf8').trim().split('\n').slice(1);
    assert.equal(rows.length, 2);
    for (const r of rows) assert.ok(r.endsWith(',North; South,,acme.mp4,Schedule (not logged)'), r);
  });

  test('nothing booked and nothing logged is refused', async () => {
    const p = match('Empty');
    p.sponsors[0].spots = {};
    const res = await app.api('/api/playlist/report', { playlist: p });
    assert.equal(res.status, 400);
    assert.deepEqual(res.json, { error: 'there’s nothing to report yet: book some spots first' });
    assert.ok(!fs.existsSync(folder('Empty')));
  });

  test('reports read back with real readers: shares, names, pages, title and colours', async () => {
    // 45 of Acme's 60 scheduled seconds, one of them cut short; Bolt played without a booking;
    // a record with an unknown id named "ACME" counts for Acme.
    log('Shares', [
      { at: '2026-03-14T15:00:00Z', seconds: 30 },
      { at: '2026-03-14T15:10:00Z', seconds: 10, cut: true },
      { at: '2026-03-14T15:20:00Z', seconds: 5, sponsor: 'old-id', name: 'ACME' },
      { at: '2026-03-14T15:30:00Z', seconds: 20, sponsor: 'b', name: 'Bolt' },
    ]);
    const res = await app.api('/api/playlist/report', { playlist: match('Shares') });
    assert.equal(res.status, 200, res.body);
    const [, summary, acme, bolt] = res.json.files;
    assert.equal(res.json.files.length, 4);
    for (const f of [summary, acme, bolt]) run('qpdf', ['--check', f]);

    const a = pdfText(acme, 1);
    assert.match(a, /75%/);
    assert.match(a, /Spots played/);
    assert.match(a, /Prepared for\s+Acme Ltd/);
    assert.match(a, /Date\s+Saturday 14 March 2026/);
    assert.match(a, /Screens\s+North \(1920 × 64\), South \(1280 × 32\)/);
    assert.match(a, /1 spot cut short by a live cue\./);
    assert.match(a, /10 s \(cut short\)/);
    assert.match(a, /Made with Lumastrider · https:\/\/lumastrider\.example · \d{1,2} [A-Z][a-z]{2} \d{4}, \d{1,2}:\d\d [ap]m/);
    assert.match(a, /Page 1 of 1/);
    assert.equal(pdfInfo(acme).Title, 'Acme – Shares');
    assert.match(pdfText(bolt, 1), /Of the time scheduled/);
    assert.match(pdfText(bolt, 1), /–\s+Of the time scheduled|–\n/);
    const s = pdfText(summary, 1);
    assert.match(s, /Acme\s+Acme Ltd\s+2\s+3\s+45 s\s+75%/);
    assert.match(s, /Bolt\s+0\s+1\s+20 s\s+–/);
    assert.equal(pdfInfo(summary).Title, 'All sponsors – Shares');

    // The band and the zebra rows in their colours.
    const px = pagePixels(acme);
    // Colours go into the file with two decimals: a channel may be one step off.
    const near = (rgb, want) => rgb.every((v, i) => Math.abs(v - want[i]) <= 2);
    assert.ok(near(px.at(300, 10), [0x0a, 0x11, 0x28]), String(px.at(300, 10)));
    let stripes = 0;
    for (let y = 400, prev = false; y < 780; y++) {
      const fill = near(px.at(44, y), [0xf3, 0xf4, 0xf6]);
      if (fill && !prev) stripes++;
      prev = fill;
    }
    assert.ok(stripes >= 1, 'a zebra row');
    // The table header rows in the band colour.
    let bands = 0;
    for (let y = 120, prev = false; y < 780; y++) {
      const band = near(px.at(44, y), [0x0a, 0x11, 0x28]);
      if (band && !prev) bands++;
      prev = band;
    }
    assert.equal(bands, 2);
  });

  test('70 logged spots make two pages, the table header on both', async () => {
    const recs = [];
    for (let i = 0; i < 70; i++) recs.push({ at: new Date(Date.UTC(2026, 2, 14, 15, 0, 0) + i * 35000).toISOString() });
    log('Long', recs);
    // A sparse report: facts and periods beyond these make it longer.
    const p = match('Long');
    p.sponsors = [{ id: 'a', name: 'Acme', seconds: 30, files: {}, spots: { h1: 2 } }];
    p.screens = [];
    p.match.venue = '';
    const res = await app.api('/api/playlist/report', { playlist: p });
    assert.equal(res.status, 200, res.body);
    const acme = res.json.files[2];
    run('qpdf', ['--check', acme]);
    assert.equal(pdfInfo(acme).Pages, '2');
    for (const page of [1, 2]) {
      const t = pdfText(acme, page);
      assert.match(t, new RegExp(`Page ${page} of 2\\s*$`));
      assert.match(t, /#\s+Clock\s+Period\s+In period\s+Seconds\s+Screens/);
    }
    assert.match(pdfText(acme, 2), /PROOF OF PLAY/);
    assert.match(pdfText(acme, 2), /\b70\s+15:40:15/);
  });
});
