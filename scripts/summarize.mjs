// Adds up the results of every suite: GoogleTest JSON reports and Node's TAP summary.
// Prints "N passed, N failed, N skipped" and exits 1 when anything failed.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
let passed = 0, failed = 0, skipped = 0;

// One ctest run: each entry's GoogleTest report (named after the entry; a long suite runs
// as several shard entries) counted case by case; an entry that failed without a report
// of failures (a crash, a sanitizer abort) counts as one failure.
function unitRun(name) {
  const junit = join(dir, `${name}.xml`);
  if (!existsSync(junit)) return;
  const xml = readFileSync(junit, 'utf8');
  for (const m of xml.matchAll(/<testcase name="([^"]+)"[^>]*status="(\w+)"/g)) {
    const [, entry, status] = m;
    const report = join(dir, name, `${entry}.json`);
    let reported = 0;
    if (existsSync(report)) {
      const r = JSON.parse(readFileSync(report, 'utf8'));
      for (const suite of r.testsuites ?? []) {
        for (const t of suite.testsuite ?? []) {
          if (t.result === 'SKIPPED' || t.status === 'NOTRUN') skipped++;
          else if (t.failures?.length) { failed++; reported++; }
          else passed++;
        }
      }
    }
    if (status === 'fail' && reported === 0) failed++;
  }
}
unitRun('unit');
unitRun('asan');

const tap = join(dir, 'node.tap');
if (existsSync(tap)) {
  const text = readFileSync(tap, 'utf8');
  const count = (k) => Number((text.match(new RegExp(`^# ${k} (\\d+)$`, 'm')) ?? [])[1] ?? 0);
  passed += count('pass');
  failed += count('fail') + count('cancelled');
  skipped += count('skipped') + count('todo');
}

console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed > 0 ? 1 : 0);
