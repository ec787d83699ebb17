// The output page's rules that need no page: what the state document asks for, how the
// picture is placed, the refresh rate and the fade.

/** A loop item or cue as the state document has it. */
export interface Clip {
  id: string;
  mode?: string;
}

/** The members of the state document the output page reads. */
export interface View {
  ver: number;
  closed?: number;
  cmd: { seq: number; kind: string; id?: string; index?: number };
  show: { output?: { w?: number; h?: number; fade?: number }; loop?: Clip[] | null; cues?: Clip[] | null };
  media?: Record<string, string> | null;
  output?: { windowed?: boolean };
}

/** What is on air, as far as the rules need it. */
export interface OnAir {
  id: string;
  kind: "loop" | "cue";
  index: number;
}

/** Returns whether the answer has the members the page relies on. */
export function isView(v: unknown): v is View {
  const x = v as View;
  return !!x && typeof x === "object" && typeof x.ver === "number" && !!x.cmd && typeof x.cmd.seq === "number" &&
    !!x.show && typeof x.show === "object";
}

export const loopOf = (v: View): Clip[] => v.show.loop ?? [];
export const cuesOf = (v: View): Clip[] => v.show.cues ?? [];

/** Returns the clip's media address, or "" when it is not ready. */
export function mediaOf(v: View, id: string): string {
  return v.media?.[id] ?? "";
}

/** Returns the cross-fade in milliseconds: the show's "fade" seconds clamped to 0..5. */
export function fadeMs(fade: unknown): number {
  if (typeof fade !== "number" || !Number.isFinite(fade)) return 0;
  return Math.min(5, Math.max(0, fade)) * 1000;
}

/** Returns the output size; 1920 × 1080 without a state or with a size of 0. */
export function outputSize(v: View | null): { w: number; h: number } {
  const w = v?.show.output?.w ?? 0, h = v?.show.output?.h ?? 0;
  return w > 0 && h > 0 ? { w, h } : { w: 1920, h: 1080 };
}

/** Returns the window's size in display pixels. */
export function displaySize(innerW: number, innerH: number, dpr: number): { w: number; h: number } {
  return { w: Math.round(innerW * dpr), h: Math.round(innerH * dpr) };
}

/**
 * Returns how a picture of ow × oh is scaled: one picture pixel on one display pixel when the
 * window holds it, else the whole picture shrunk into the window.
 */
export function placement(ow: number, oh: number, innerW: number, innerH: number, dpr: number) {
  const win = displaySize(innerW, innerH, dpr);
  const fits = win.w >= ow && win.h >= oh;
  return { fits, scale: fits ? 1 / dpr : Math.min(innerW / ow, innerH / oh), win };
}

/** Returns the note in the corner; empty for none. */
export function noteText(browser: boolean, windowed: boolean, fits: boolean, ow: number, oh: number,
  winW: number, winH: number): string {
  const notes: string[] = [];
  if (browser) notes.push("Browser window: drag it onto the output screen, then go full screen.");
  else if (windowed) notes.push("Test window: not full screen.");
  if (!fits) {
    notes.push(`The output is ${ow} × ${oh} but this window is ${winW} × ${winH} px, so the picture is shown smaller.`);
  }
  return notes.join(" ");
}

/** Returns the loop indices to try when the loop starts at i: i, i + 1, … wrapped into 0..n − 1. */
export function loopOrder(i: number, n: number): number[] {
  return Array.from({ length: n }, (_, k) => (((i + k) % n) + n) % n);
}

/** Returns the index of the first ready loop item from i on, or −1 when none is ready. */
export function firstReady(v: View, i: number): number {
  const loop = loopOf(v);
  return loopOrder(i, loop.length).find((j) => mediaOf(v, loop[j].id) !== "") ?? -1;
}

export function readyLoopCount(v: View): number {
  return loopOf(v).filter((c) => mediaOf(v, c.id) !== "").length;
}

/** What a new state asks of the page. */
export type Step = { do: "none" } | { do: "command" } | { do: "loop"; index: number; take?: boolean };

/** Returns what a state asks for, the first case that applies. */
export function nextStep(v: View, lastSeq: number, mode: string, current: OnAir | null, loopAt: number): Step {
  // A cue pressed before the page opened is over: the loop starts afresh.
  if (lastSeq === 0 && v.cmd.kind === "cue") return { do: "loop", index: 0, take: true };
  if (v.cmd.seq !== lastSeq) return { do: "command" };
  if (mode === "loop" && !current && firstReady(v, loopAt) >= 0) return { do: "loop", index: loopAt };
  if (current && !mediaOf(v, current.id) && ![...loopOf(v), ...cuesOf(v)].some((c) => c.id === current.id)) {
    return { do: "loop", index: loopAt };
  }
  return { do: "none" };
}

/** Returns the media addresses the players keep ready. */
export function wantedMedia(v: View, current: OnAir | null, loopAt: number): Set<string> {
  const wanted = new Set<string>();
  for (const c of cuesOf(v)) if (mediaOf(v, c.id)) wanted.add(mediaOf(v, c.id));
  const next = firstReady(v, current?.kind === "loop" ? current.index + 1 : loopAt);
  if (next >= 0) wanted.add(mediaOf(v, loopOf(v)[next].id));
  if (current && mediaOf(v, current.id)) wanted.add(mediaOf(v, current.id));
  return wanted;
}

/** Returns the refresh rate of the newest frame intervals: 1000 ÷ their median, one decimal. */
export function refreshRate(intervals: number[], previous: number): number {
  if (intervals.length < 60) return previous;
  const sorted = [...intervals].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return median > 0 ? Math.round(10000 / median) / 10 : previous;
}
