// Checks the includes of the C++ files and the imports of the page's TypeScript against the
// folder picture in layering.txt: a file uses only its own folder and the folders the picture
// lets its folder use, never a pair the picture forbids, and no files use each other in a
// circle (a header and its source count as one file). Prints each break and exits 1 on any.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/**
 * Reads the picture: "a: b c" (a's files may use b's and c's, and what those may use; a may be a
 * folder or one file, which then may use more than its folder), "never a: b c" (a's files never
 * use b's or c's), "pending: x y z" (files in a circle still being broken). "#" starts a comment.
 */
export function parsePicture(text) {
  const picture = { uses: new Map(), never: new Map(), pending: [], problems: [] };
  text.split('\n').forEach((raw, i) => {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) return;
    const m = line.match(/^(never\s+)?([^\s:]+)\s*:\s*(.*)$/);
    if (!m) {
      picture.problems.push(`layering.txt:${i + 1}: not "folder: folders", "never folder: folders" or "pending: files"`);
      return;
    }
    const [, never, name, rest] = m;
    const names = rest.split(/\s+/).filter(Boolean);
    if (!never && name === 'pending') picture.pending.push(new Set(names));
    else {
      const table = never ? picture.never : picture.uses;
      table.set(name, new Set([...(table.get(name) ?? []), ...names]));
    }
  });
  return picture;
}

const isCpp = (f) => /\.(h|cpp|c)$/.test(f);

/** Returns the repository files that f includes or imports. */
export function usesOf(f, text, exists) {
  const found = [];
  if (isCpp(f)) {
    for (const m of text.matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)) if (exists(m[1])) found.push(m[1]);
    return found;
  }
  const specs = [...text.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s+["']([^"']+)["']|^\s*import\s+["']([^"']+)["']|\bimport\(\s*["']([^"']+)["']\s*\)/gm)]
    .map((m) => m[1] ?? m[2] ?? m[3]).filter((s) => s.startsWith('.'));
  for (const spec of specs) {
    const base = path.posix.normalize(path.posix.join(path.posix.dirname(f), spec));
    const hit = [base, base + '.ts', base.replace(/\.js$/, '.ts'), base + '/index.ts'].find(exists);
    if (hit && hit.endsWith('.ts')) found.push(hit);
  }
  return found;
}

// A header and its source are one unit: "app/server.h" and "app/server.cpp" are "app/server".
const unitOf = (f) => (isCpp(f) ? f.replace(/\.(h|cpp|c)$/, '') : f.replace(/\.ts$/, ''));
const folderOf = (f) => path.posix.dirname(f);

/** Returns every folder that name may use, its own uses and theirs, through the picture. */
function reach(picture, name) {
  const seen = new Set();
  const todo = [...(picture.uses.get(name) ?? [])];
  while (todo.length) {
    const n = todo.pop();
    if (seen.has(n)) continue;
    seen.add(n);
    todo.push(...(picture.uses.get(n) ?? []));
  }
  return seen;
}

/** Returns the strongly connected groups of more than one unit (Tarjan). */
function circles(edges) {
  let next = 0;
  const index = new Map(), low = new Map(), stack = [], on = new Set(), groups = [];
  const visit = (v) => {
    index.set(v, next);
    low.set(v, next++);
    stack.push(v);
    on.add(v);
    for (const w of edges.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (on.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) === index.get(v)) {
      const group = [];
      for (let w; w !== v;) {
        w = stack.pop();
        on.delete(w);
        group.push(w);
      }
      if (group.length > 1) groups.push(group.sort());
    }
  };
  for (const v of [...edges.keys()].sort()) if (!index.has(v)) visit(v);
  return groups;
}

/** Returns one way round a circle, starting and ending at its first unit. */
function roundTrip(edges, group) {
  const inGroup = new Set(group);
  const from = new Map([[group[0], null]]);
  const queue = [group[0]];
  while (queue.length) {
    const v = queue.shift();
    for (const w of edges.get(v) ?? []) {
      if (!inGroup.has(w)) continue;
      if (w === group[0]) {
        const trip = [w];
        for (let u = v; u !== null; u = from.get(u)) trip.unshift(u);
        return trip;
      }
      if (!from.has(w)) {
        from.set(w, v);
        queue.push(w);
      }
    }
  }
  return group;
}

/** Checks files (a Map of path → text) against the picture's text; returns the breaks found. */
export function check(pictureText, files) {
  const picture = parsePicture(pictureText);
  const problems = [...picture.problems];
  for (const name of [...picture.uses.keys()].sort()) {
    const allowed = reach(picture, name);
    if (allowed.has(name)) problems.push(`layering.txt: ${name} may use itself through other folders`);
    for (const other of picture.never.get(name) ?? []) {
      if (allowed.has(other)) problems.push(`layering.txt: ${name} may use ${other}, which it never may`);
    }
  }

  const exists = (f) => files.has(f);
  const edges = new Map();
  for (const [f, text] of [...files].sort()) {
    const folder = folderOf(f);
    const entry = picture.uses.has(f) ? f : folder;
    if (!picture.uses.has(folder)) problems.push(`${f}: its folder ${folder} is not in layering.txt`);
    const allowed = new Set([...reach(picture, folder), ...reach(picture, entry)]);
    const unit = unitOf(f);
    if (!edges.has(unit)) edges.set(unit, new Set());
    for (const used of usesOf(f, text, exists)) {
      const to = folderOf(used);
      if (unitOf(used) !== unit) edges.get(unit).add(unitOf(used));
      if (to === folder || !picture.uses.has(folder)) continue;
      if (picture.never.get(folder)?.has(to)) problems.push(`${f} uses ${used}: ${folder} never uses ${to}`);
      else if (!allowed.has(to)) problems.push(`${f} uses ${used}: ${folder} may not use ${to}`);
    }
  }

  // A pending circle is one being broken elsewhere: it may stand as long as it is listed whole.
  const pendingUnits = new Set(picture.pending.flatMap((p) => [...p]));
  const found = circles(edges);
  for (const group of found) {
    if (group.every((u) => pendingUnits.has(u))) continue;
    problems.push(`a circle: ${roundTrip(edges, group).join(' → ')}${group.length > 2 ? ` (all of ${group.join(', ')})` : ''}`);
  }
  const inCircles = new Set(found.flat());
  for (const p of picture.pending) {
    const gone = [...p].filter((u) => !inCircles.has(u));
    if (gone.length) problems.push(`layering.txt: pending ${gone.join(' ')} no longer in a circle: take it off the list`);
  }
  return problems;
}

/** Reads the repository's C++ files and the page's TypeScript. */
export function repositoryFiles(root) {
  const listed = execFileSync('git', ['ls-files', '-co', '--exclude-standard', '*.cpp', '*.h', '*.c', 'ui/src/*.ts'],
    { cwd: root, encoding: 'utf8' });
  const files = new Map();
  for (const f of listed.split('\n').filter(Boolean)) {
    try {
      files.set(f, readFileSync(path.join(root, f), 'utf8'));
    } catch {
      // listed but deleted in the worktree
    }
  }
  return files;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
  const problems = check(readFileSync(path.join(root, 'layering.txt'), 'utf8'), repositoryFiles(root));
  for (const p of problems) console.log(p);
  if (problems.length) {
    console.log(`layering: ${problems.length} break${problems.length === 1 ? '' : 's'} (the picture is layering.txt)`);
    process.exit(1);
  }
}
