// The texts of card 1 about the loaded video: its facts, the content note and the level box.

import type { LevelInfo, ScrollInfo, VideoInfo } from "./source";
import { num } from "./venuechecks";

/** Returns the facts shown beside the thumbnail, in order. */
export function facts(v: VideoInfo, scroll: ScrollInfo | null, level: LevelInfo | null): { text: string; kind?: string; title?: string }[] {
  const out: { text: string; kind?: string; title?: string }[] = [{ text: `${v.width} × ${v.height}` }];
  if (v.fps > 0) out.push({ text: `${num(v.fps)} fps` });
  if (v.duration > 0) out.push({ text: `${v.duration.toFixed(2)} s` });
  out.push({ text: v.hasAudio ? "with sound" : "no sound" });
  if (scroll?.scrolling) out.push({ text: "Scrolls", kind: "hot" });
  if (level?.checked && level.level) out.push({ text: "Level ✓", title: "The repeated logos sit on the same rows" });
  return out;
}

/** Returns the scroll description of the content note. */
export function scrollWords(s: ScrollInfo): string {
  if (s.scrolling) {
    return `scrolls ${s.direction ?? ""} at about ${Math.round(s.speed ?? 0)} px/s`
      + (s.seamless ? " and its edges join seamlessly" : ", but its left and right edges don’t line up, so a join may show");
  }
  return s.share >= 0.15 ? `mostly doesn’t scroll (it moves sideways about ${Math.round(s.share * 100)}% of the time)` : "doesn’t scroll";
}

/** Returns the label of the Auto content choice. */
export function autoLabel(s: ScrollInfo | null): string {
  return s ? `Auto: ${s.scrolling ? "scrolling" : "not scrolling"}` : "Auto";
}

/** Returns the note under the content choice for the job's content kind. */
export function contentNote(s: ScrollInfo | null, content: string | null): string {
  const head = s ? `This video ${scrollWords(s)}. ` : "";
  return head + (content === "scrolling"
    ? "Venues with separate scrolling files (like Optus Stadium) get those, made to join seamlessly at the edges."
    : "Venues with separate non-scrolling files (like Optus Stadium’s two parapet tiles) get those.");
}

export function levelHead(l: LevelInfo): string {
  return `⚠ The repeated logos in this video aren’t level: some sit up to ${l.max} px higher or lower than the first one`;
}

export function levelText(l: LevelInfo): string {
  const xs = (l.x ?? []).slice(0, 4);
  return "This is in the artwork itself"
    + (xs.length ? ` (for example the ones starting at ${xs.map((x) => `${x} px`).join(", ")} from the left)` : "")
    + ", " + (l.share > 0.9 ? "all the way through" : `from ${l.from.toFixed(1)} s to ${l.to.toFixed(1)} s`)
    + ". On the screen it shows as a step or a dip, and on a wider ribbon smart extend repeats the middle, so the dip gets longer.";
}
