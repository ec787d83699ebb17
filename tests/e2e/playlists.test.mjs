// Playlists through the API of the real program: planning, saving with the schedule,
// opening again, and the count of logged plays.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { setup, startApp } from './lib/app.mjs';

const derby = () => ({
  match: { name: 'Derby', date: '2026-03-14', kickoff: '15:00', venue: 'Arena' },
  screens: [{ name: 'North', w: 1920, h: 64, fps: 50 }, { name: 'South', w: 1280, h: 32, fps: 50 }],
  sponsors: [
    { id: 'a', name: 'A', client: 'Agency', seconds: 30, files: { North: '/v/a north.mp4', South: '/v/a south.mp4' }, spots: { h1: 3 } },
    { id: 'b', name: 'B', seconds: 20, files: { North: '/v/b.mp4', South: '/v/b.mp4' }, spots: { h1: 1 } },
  ],
  periods: [{ id: 'h1', name: '1st half', start: 0, seconds: 2700, fill: true }],
  format: 'mp4+hap',
});

describe('playlists', () => {
  let env, app;
  before(async () => {
    env = await setup();
    app = await startApp(env.ns, env.dirs, { env: { TZ: 'UTC' } });
  });
  after(() => env.cleanup());

  test('a fill period plans the rotation, repeats it and cuts the last spot', async () => {
    // The page asks for a plan after every edit: the best of a few requests stays well under 50 ms.
    let res, ms = Infinity;
    for (let i = 0; i < 5; i++) {
      const t0 = performance.now();
      res = await app.api('/api/playlist/plan', { playlist: derby() });
      ms = Math.min(ms, performance.now() - t0);
    }
    assert.equal(res.status, 200, res.body);
    const plan = res.json;
    const spots = plan.playlist.periods[0].spots;
    assert.equal(spots.length, 99);
    assert.deepEqual(spots.slice(0, 4).map((s) => [s.name, s.at]), [['A', 0], ['B', 30], ['A', 50], ['A', 80]]);
    assert.deepEqual(spots.at(-1), {
      at: 2690, seconds: 10, sponsor: 'a', name: 'A', files: { North: '/v/a north.mp4', South: '/v/a south.mp4' },
      cut: true, fill: true,
    });
    assert.deepEqual(plan.periods, [{ id: 'h1', used: 2700, spots: 99, length: 2700 }]);
    assert.equal(plan.sponsors[0].booked, 3);
    assert.equal(plan.sponsors[0].spots + plan.sponsors[1].spots, 99);
    assert.deepEqual(plan.sponsors[1].byPeriod, { h1: plan.sponsors[1].spots });
    assert.deepEqual(plan.warnings, []);
    assert.equal(plan.playlist.format, 'mp4+hap');
    assert.ok(ms < 50, `plan took ${ms} ms`);
  });

  test('three periods without a spot length give three warnings', async () => {
    const p = derby();
    p.sponsors = [{ name: 'Nolen', seconds: 0, files: {}, spots: { x: 1, y: 2, z: 3 } }];
    p.periods = ['x', 'y', 'z'].map((id) => ({ id, name: `Period ${id}`, seconds: 60 }));
    const plan = (await app.api('/api/playlist/plan', { playlist: p })).json;
    assert.deepEqual(plan.warnings, ['x', 'y', 'z'].map((id) =>
      `Nolen has spots in the Period ${id} but no spot length, so they’re left out.`));
    assert.equal(plan.sponsors[0].booked, 0);
  });

  test('a tiny spot in a huge fill period is capped and answered at once', async () => {
    const p = derby();
    p.sponsors = [{ name: 'Tiny', seconds: 0.001, files: { North: '/t.mp4', South: '/t.mp4' }, spots: { h1: 1 } }];
    p.periods[0].seconds = 1e9;
    const t0 = performance.now();
    const plan = (await app.api('/api/playlist/plan', { playlist: p })).json;
    assert.ok(performance.now() - t0 < 5000);
    assert.equal(plan.periods[0].spots, 5000);
    assert.deepEqual(plan.warnings, ['The 1st half can hold at most 5,000 spots, so its plan stops there.']);
  });

  test('save writes the playlist and its schedule, and open reads it back', async () => {
    const res = await app.api('/api/playlist/save', { playlist: derby() });
    assert.equal(res.status, 200, res.body);
    const folder = path.join(env.dirs.docs, 'Lumastrider Playlists', 'Derby 2026-03-14');
    assert.deepEqual(res.json, {
      folder, files: [path.join(folder, 'Derby 2026-03-14.lsplaylist'), path.join(folder, 'Derby 2026-03-14 schedule.csv')],
    });
    assert.deepEqual(fs.readdirSync(folder).sort(), ['Derby 2026-03-14 schedule.csv', 'Derby 2026-03-14.lsplaylist']);
    const text = fs.readFileSync(res.json.files[0], 'utf8');
    assert.ok(text.startsWith('{\n  "kind": "lumastrider-playlist",\n  "version": 1,\n  "match": {\n    "name": "Derby",'));
    assert.ok(text.endsWith('}'));
    const csv = fs.readFileSync(res.json.files[1], 'utf8').split('\n');
    assert.equal(csv[0], 'Period,Spot,Starts in period,Clock time,Sponsor,Client,Seconds,Repeat to fill,Cut short,North file,South file');
    assert.equal(csv[1], '1st half,1,0:00,15:00:00,A,Agency,30,,,a north.mp4,a south.mp4');
    assert.equal(csv[2], '1st half,2,0:30,15:00:30,B,,20,,,b.mp4,b.mp4');
    assert.equal(csv[99], '1st half,99,44:50,15:44:50,A,Agency,10,yes,yes,a north.mp4,a south.mp4');
    assert.equal(csv.length, 101);
    assert.equal(csv[100], '');

    // Opened through a pasted, quoted path: the stored spots come back with it.
    const open = await app.api('/api/playlist/open', { path: `  "${res.json.files[0]}" ` });
    assert.equal(open.status, 200, open.body);
    assert.equal(open.json.playlist.match.name, 'Derby');
    assert.equal(open.json.playlist.periods[0].spots.length, 99);
    assert.equal(open.json.playlist.format, 'mp4+hap');
  });

  test('open refuses blanks, other files and newer versions', async () => {
    const other = path.join(env.ns.dir, 'other.json');
    const newer = path.join(env.ns.dir, 'newer.lsplaylist');
    fs.writeFileSync(other, '{"kind":"ribbon-design","version":1}');
    fs.writeFileSync(newer, '{"kind":"lumastrider-playlist","version":2}');
    const cases = [
      [' ', 'paste the full path to a .lsplaylist file'],
      [other, 'other.json isn’t a Lumastrider playlist'],
      [newer, 'newer.lsplaylist was saved by a newer Lumastrider. Update the app to open it'],
    ];
    for (const [p, error] of cases) {
      const res = await app.api('/api/playlist/open', { path: p });
      assert.equal(res.status, 400);
      assert.deepEqual(res.json, { error });
    }
  });

  test('a name without a safe form saves as Match day, and odd bytes are answered as valid JSON', async () => {
    const p = derby();
    p.match = { name: '..', date: '', kickoff: '', venue: '' };
    const res = await app.api('/api/playlist/save', { playlist: p });
    assert.equal(res.status, 200, res.body);
    assert.equal(path.basename(res.json.files[0]), 'Match day.lsplaylist');
    assert.ok(!fs.existsSync(path.join(env.dirs.docs, 'Lumastrider Playlists', '.lsplaylist')));

    const body = Buffer.concat([Buffer.from('{"playlist":{"match":{"name":"Caf'), Buffer.from([0xe9, 0xff]),
      Buffer.from('"}}} trailing text is ignored')]);
    const plan = await app.api('/api/playlist/plan', {}, { body });
    assert.equal(plan.status, 200, plan.body);
    assert.equal(plan.json.playlist.match.name, 'Caf\ufffd\ufffd');
  });

  test('plays of a match that logged nothing count 0', async () => {
    const res = await app.api('/api/playlist/plays', { playlist: derby() });
    assert.deepEqual(res.json, { count: 0 });
  });

  test('plays of a match count its logged records with the first and last start', async () => {
    const plays = path.join(env.dirs.app, 'plays');
    fs.mkdirSync(plays, { recursive: true });
    const rec = (at, match) => JSON.stringify({ at, seconds: 30, sponsor: 'a', name: 'A', period: '1st half', screen: 'North', match, source: 'player' });
    fs.writeFileSync(path.join(plays, '2026-03-14.jsonl'), [
      rec('2026-03-14T15:00:30Z', 'derby '), rec('2026-03-14T15:00:00Z', 'Derby'), rec('2026-03-14T15:01:00Z', 'Other'), '',
    ].join('\n'));
    const res = await app.api('/api/playlist/plays', { playlist: derby() });
    assert.deepEqual(res.json, { count: 2, first: Date.UTC(2026, 2, 14, 15, 0, 0), last: Date.UTC(2026, 2, 14, 15, 0, 30) });
  });
});
