// The batch's file list: the program's verdict on each file, the page's ticks and the boards a
// file that fits no board is converted for, and what each row says about its file.

import { fileLabel, rate } from "../picker/resolve";
import type { Screen } from "../picker/screen";
import type { BatchFile } from "../routes";
export type { BatchFile } from "../routes";

/** A listed file: the verdict, whether it is ticked, and the boards chosen to convert it for. */
export interface ListedFile extends BatchFile {
  ticked: boolean;
  make: number[];
}

/** Returns a newly answered file as listed: ticked when it is readable and meets the spec of a board. */
export function listed(f: BatchFile): ListedFile {
  const screens = Array.isArray(f.screens) ? f.screens : [];
  const ticked = !f.error && screens.length > 0 && !(f.problems?.length);
  return { ...f, screens, ticked, make: [] };
}

/** Returns the list with each answered file replacing the listed file of its path, or added at the end. */
export function mergeFiles(list: ListedFile[], answered: BatchFile[]): ListedFile[] {
  const out = [...list];
  for (const f of answered) {
    const i = out.findIndex((o) => o.path === f.path);
    if (i >= 0) out[i] = listed(f);
    else out.push(listed(f));
  }
  return out;
}

/** A file's boards: those it matched, else those chosen to convert it for. */
export function boardsOf(f: ListedFile): number[] {
  return f.screens.length ? f.screens : f.make;
}

/** A file is converted when it matched no board and boards were chosen for it. */
export function isConverted(f: ListedFile): boolean {
  return f.screens.length === 0 && f.make.length > 0;
}

/** A file is bad when it can't be read, or matched no board and has none to be converted for. */
export function isBad(f: ListedFile): boolean {
  return !!f.error || (f.screens.length === 0 && f.make.length === 0);
}

/** The ticked files that have boards, in list order: what the batch makes. */
export function toMake(files: ListedFile[]): ListedFile[] {
  return files.filter((f) => f.ticked && boardsOf(f).length > 0);
}

/** Returns the kind of content a file is converted as. */
export function kindOf(f: BatchFile): "scrolling" | "static" {
  return f.scrolling ? "scrolling" : "static";
}

/** A board suits a file when it takes any content or the file's kind. */
export function suitsFile(board: Screen, f: BatchFile): boolean {
  return !board.content || board.content === kindOf(f);
}

/** Ticks or unticks a file's box; unticking a converted file also forgets its chosen boards. */
export function setTicked(f: ListedFile, on: boolean): void {
  f.ticked = on;
  if (!on && isConverted(f)) f.make = [];
}

/** Sets the boards a file is converted for (only suitable ones count); the file is ticked exactly when there are some. */
export function setMake(f: ListedFile, positions: number[], boards: Screen[]): void {
  f.make = [...new Set(positions)].filter((i) => boards[i] && suitsFile(boards[i], f)).sort((a, b) => a - b);
  f.ticked = f.make.length > 0;
}

/** Returns a board's name in the section: its board name, else its name ending, else its size. */
export function boardName(s: Screen): string {
  return s.screen || s.name || `${s.w} × ${s.h}`;
}

/** Returns the facts line of a readable file, with the boards it will make. */
export function factsLine(f: ListedFile, boards: Screen[]): string {
  const facts = `${f.w} × ${f.h} · ${rate(f.fps)} fps · ${Math.round(f.duration * 100) / 100} s`;
  const names = boardsOf(f).map((i) => boards[i]).filter((b) => b).map(boardName);
  return names.length ? `${facts} → ${names.join(", ")}` : facts;
}

/** One box of "Make it for". */
export interface MakeChoice { pos: number; label: string; on: boolean }

/** What a file's row says about it. */
export type Verdict =
  | { kind: "error"; text: string }
  | { kind: "meets"; text: string }
  | { kind: "problems"; head: string; problems: string[]; tail: string }
  | { kind: "foreign"; text: string; choices: MakeChoice[]; note: string };

function unique(texts: string[] | undefined): string[] {
  return [...new Set(texts ?? [])];
}

/** Returns the verdict of a listed file against the venue's boards. */
export function verdict(f: ListedFile, boards: Screen[]): Verdict {
  if (f.error) return { kind: "error", text: "✗ " + f.error };
  const problems = unique(f.problems);
  if (f.screens.length) {
    if (!problems.length) return { kind: "meets", text: "✓ Meets the spec" };
    return {
      kind: "problems",
      head: "⚠ Doesn’t meet the spec",
      problems,
      tail: f.ticked
        ? "Ticked: it will be made at the venue’s frame rate and length."
        : "Tick it to make it anyway, at the venue’s frame rate and length.",
    };
  }
  const text = (f.make.length ? "Not this venue’s size, so it’s converted. " : "✗ ") + problems.join(" ");
  const choices = boards.flatMap((b, pos) => (suitsFile(b, f)
    ? [{ pos, label: `${boardName(b)} (${b.w} × ${b.h})`, on: f.make.includes(pos) }] : []));
  const scrolls = kindOf(f) === "scrolling";
  let note: string;
  if (!choices.length) {
    note = `This venue has no screens for ${scrolls ? "scrolling" : "non-scrolling"} videos.`;
  } else {
    note = "It’s laid out for each screen like the converter’s Automatic layout, at the screen’s frame rate and length.";
    if (choices.length < boards.length) {
      note += scrolls
        ? " It scrolls, so only the scrolling screens are listed."
        : " It doesn’t scroll, so only the non-scrolling screens are listed.";
    }
  }
  return { kind: "foreign", text, choices, note };
}

/** Returns, per board of the venue, the ticked files that cover it: names, " (converted)" after a converted one. */
export function coverage(files: ListedFile[], boards: Screen[]): string[][] {
  const out = boards.map(() => [] as string[]);
  for (const f of toMake(files)) {
    const name = f.name + (isConverted(f) ? " (converted)" : "");
    for (const i of new Set(boardsOf(f))) if (out[i]) out[i].push(name);
  }
  return out;
}

/** Returns the board's spec in the venue specs: size, rate, length and its own wishes. */
export function specLine(s: Screen): string {
  const parts = [`${s.w} × ${s.h}`, s.fps ? `${rate(s.fps)} fps` : "any frame rate", `${s.len && s.len > 0 ? rate(s.len) : 30} s`];
  if (s.file) parts.push(`spec says ${fileLabel(s.file)}`);
  if (s.content === "scrolling") parts.push("scrolling only");
  else if (s.content === "static") parts.push("not scrolling");
  if (s.tc) parts.push("timecode");
  return parts.join(" · ");
}
