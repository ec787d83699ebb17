// The layering check on small made-up trees.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { check } from './check-layering.mjs';

const picture = `
core:
app: core
screens: app
media: screens
never core: app
never app: screens media   # the line above may not be changed to let it
ui/src:
ui/src/sections: ui/src
`;
const pending = 'pending: media/old media/older\n';

// Each case: a name, the files (path → text), the breaks expected (text fragments) and any
// lines the picture has besides.
const cases = [
  ['an include of an allowed folder, and of one allowed through it', {
    'app/a.h': '#include "core/c.h"\n', 'screens/s.cpp': '#include "core/c.h"\n#include "app/a.h"\n', 'core/c.h': '',
  }, []],
  ['a header and its source are one file, not a circle', {
    'app/a.h': '', 'app/a.cpp': '#include "app/a.h"\n#include "app/b.h"\n', 'app/b.h': '#include "app/a.h"\n',
  }, ['a circle: app/a → app/b → app/a']],
  ['a never pair', { 'core/c.cpp': '#include "app/a.h"\n', 'app/a.h': '' }, ['core/c.cpp uses app/a.h: core never uses app']],
  ['a folder the picture does not let it use', { 'screens/s.cpp': '#include "media/m.h"\n', 'media/m.h': '' },
    ['screens/s.cpp uses media/m.h: screens may not use media']],
  ['a circle across folders', {
    'app/a.h': '#include "core/c.h"\n', 'core/c.h': '', 'core/c.cpp': '#include "app/a.h"\n',
  }, ['core/c.cpp uses app/a.h: core never uses app', 'a circle: app/a → core/c → app/a']],
  ['a circle of three inside a folder, shown one way round', {
    'screens/x.h': '#include "screens/y.h"\n', 'screens/y.h': '', 'screens/y.cpp': '#include "screens/z.h"\n', 'screens/z.h': '#include "screens/x.h"\n',
  }, ['a circle: screens/x → screens/y → screens/z → screens/x']],
  ['a pending circle stands', {
    'media/old.h': '#include "media/older.h"\n', 'media/older.h': '#include "media/old.h"\n',
  }, [], pending],
  ['a pending circle that is gone', { 'media/old.h': '', 'media/older.h': '' },
    ['pending media/old media/older no longer in a circle'], pending],
  ['a pending circle that draws in another file', {
    'media/old.h': '#include "media/older.h"\n', 'media/older.h': '#include "media/new.h"\n', 'media/new.h': '#include "media/old.h"\n',
  }, ['a circle: media/new → media/old → media/older → media/new'], pending],
  ['the page: imports of every form, resolved to their files', {
    'ui/src/sections/s.ts': 'import { x } from "../x";\nexport { y } from "./y";\n', 'ui/src/x.ts': 'import type { S } from "./sections/s";\n',
    'ui/src/sections/y.ts': '',
  }, ['ui/src/x.ts uses ui/src/sections/s.ts: ui/src may not use ui/src/sections', 'a circle: ui/src/sections/s → ui/src/x → ui/src/sections/s']],
  ['a folder the picture does not know', { 'online/o.cpp': '' }, ['online/o.cpp: its folder online is not in layering.txt']],
  ['includes of files outside the tree are not counted', { 'core/c.cpp': '#include <vector>\n#include "gtest/gtest.h"\n' }, []],
];

test('the layering check finds the includes and circles that break the picture', () => {
  for (const [name, files, expected, more = ''] of cases) {
    const problems = check(picture + more, new Map(Object.entries(files)));
    assert.equal(problems.length, expected.length, `${name}: ${problems.join('; ')}`);
    for (const part of expected) assert.ok(problems.some((p) => p.includes(part)), `${name}: no "${part}" in ${problems.join('; ')}`);
  }
});

test('a picture that contradicts itself is refused', () => {
  const problems = check('core: app\napp: core\nnever app: media\nmedia:\nscreens: media app\nnever screens: core\nthis is no line\n', new Map());
  assert.ok(problems.some((p) => p.includes('app may use itself')), problems.join('; '));
  assert.ok(problems.some((p) => p.includes('screens may use core, which it never may')), problems.join('; '));
  assert.ok(problems.some((p) => p.includes('layering.txt:7: not')), problems.join('; '));
});
