// Cabinet layouts of one board: the runs and rows a new one starts as, and the summary.

import { sections, thousands, type CabRow, type CabRun, type Screen } from "./screen";

/** Returns the run "+ Add cabinet layout" adds after the board's runs. */
export function newRun(s: Screen): CabRun {
  const last = s.cabs?.[s.cabs.length - 1];
  if (last) {
    const run: CabRun = { n: 1, w: last.w };
    if (last.mw) run.mw = last.mw;
    if (last.mh) run.mh = last.mh;
    return run;
  }
  const tall = s.h > 160 && s.w < 3 * s.h;
  const p = tall ? 128 : 320;
  return { n: Math.max(1, Math.floor(s.w / p)), w: Math.min(p, s.w) };
}

/** Returns the band "+ Rows of different heights" adds after the board's bands. */
export function newBand(s: Screen): CabRow {
  const last = s.cabRows?.[s.cabRows.length - 1];
  if (last) return { n: 1, h: last.h };
  const first = s.cabs?.[0];
  const m = first?.h || Math.min(s.h, first?.w ?? s.h) || 1;
  return { n: Math.max(1, Math.floor(s.h / m)), h: m };
}

/** Returns the summary under the cabinets editor, or "" without runs. */
export function cabSummary(s: Screen): string {
  const runs = s.cabs ?? [];
  if (runs.length === 0) return "";
  const bands = s.cabRows ?? [];
  const W = sections(s.w, s.gaps).reduce((a, b) => a + b.w, 0);
  const N = runs.reduce((a, r) => a + r.n * r.w, 0);
  // Rows that fit: band by band until the board's height is reached.
  let R = 0;
  let top = 0;
  for (const b of bands) {
    for (let i = 0; i < b.n && top < s.h; i++, R++) top += b.h;
  }
  // A run height of 0 (or none) is the board's height.
  const C = runs.reduce((a, r) => {
    if (bands.length) return a + r.n * R;
    const h = Math.min(s.h, r.h || s.h) || 1;
    return a + r.n * Math.ceil(s.h / h);
  }, 0);
  const D = Math.abs(N - W);
  let text = N === W
    ? `${thousands(C)} cabinets, ${thousands(N)} px: they fill the screen’s LED exactly.`
    : `${thousands(C)} cabinets add up to ${thousands(N)} px, ${thousands(D)} px ${N < W ? "short of" : "more than"} the screen’s LED (${thousands(W)} px).`;
  let exact = N === W;
  if (bands.length) {
    const U = bands.reduce((a, b) => a + b.n * b.h, 0);
    if (U === s.h) text += " The rows fill its height exactly.";
    else {
      exact = false;
      text += ` The rows add up to ${thousands(U)} px, ${thousands(Math.abs(U - s.h))} px ${U < s.h ? "short of" : "more than"} its height (${thousands(s.h)} px).`;
    }
  }
  if (!exact) text = "⚠ " + text;
  if (s.gaps?.length) text += " Left to right; a cabinet that won’t fit before a blackout zone starts after it.";
  return text;
}
