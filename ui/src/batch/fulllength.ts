// The full-length box: what the venue's full-length files are, which of them the ticked files
// make up, and the request that asks the program, whose newest answer alone counts.

import { tileSizes, type FullLength } from "../picker/fulllength";
import { thousands, type Screen, type Size } from "../picker/screen";
import { boardsOf, toMake, type ListedFile } from "./files";
import type { BatchFullRequest, FullAnswer } from "../routes";
export type { FullAnswer, FullSet } from "../routes";

export const noFull: FullAnswer = { defs: [], sets: [] };

/** Returns the body of "batch/fulllength": the venue's name and each ticked file with its boards' sizes. */
export function fullRequest(venue: string, files: ListedFile[], boards: Screen[]) {
  return {
    venue,
    files: toMake(files).map((f) => ({
      path: f.path,
      sizes: boardsOf(f).filter((i) => boards[i]).map((i) => ({ w: boards[i].w, h: boards[i].h })),
    })),
  };
}

/** Returns an answer with both lists present. */
export function readFull(answer: any): FullAnswer {
  return {
    defs: Array.isArray(answer?.defs) ? answer.defs : [],
    sets: Array.isArray(answer?.sets) ? answer.sets : [],
  };
}

/**
 * Asks only when the request differs from the one asked last, and hands on only the answer of
 * the newest request: an answer overtaken by a later request is dropped. A failure is handed on
 * as no definitions and no sets.
 */
export class NewestFull {
  private asked: string | null = null;
  private seq = 0;

  constructor(private readonly post: (body: BatchFullRequest) => Promise<unknown>,
    private readonly apply: (answer: FullAnswer) => void) {}

  async ask(body: BatchFullRequest): Promise<void> {
    const text = JSON.stringify(body);
    if (text === this.asked) return;
    this.asked = text;
    const mine = ++this.seq;
    let answer: FullAnswer;
    try {
      answer = readFull(await this.post(body));
    } catch {
      answer = noFull;
    }
    if (mine === this.seq) this.apply(answer);
  }
}

function dims(s: Size): string {
  return `${thousands(s.w)} × ${thousands(s.h)}`;
}

/** Returns the text that says what the venue's full-length files are. */
export function fullIntro(venue: string, defs: FullLength[]): string {
  const each = defs.map((d) => {
    const tiles = tileSizes(d);
    return `${d.name} ${dims(d.size)} from the ${tiles.map(dims).join(" and ")} ${tiles.length === 1 ? "tile" : "tiles"}, `
      + `as ${dims(d.striped)}.` + (d.note ? " " + d.note : "");
  });
  return `${venue} also takes each ribbon whole, put together from its tiles and delivered striped (in rows, one under the other): `
    + each.join(" ")
    + " Tile files that share a name, like Bank_3122x108.mov, Bank_1380x48.mov and Bank_1764x48.mov, are put together.";
}

/** Returns the lines of the sets: one per set, or the one line saying why there is none. */
export function setLines(answer: FullAnswer, files: ListedFile[], on: boolean): string[] {
  if (!answer.sets.length) {
    return [toMake(files).length
      ? "None yet: no ticked files make up a full set of tiles for one of these."
      : "Add the tile files first."];
  }
  const nameOf = new Map(files.map((f) => [f.path, f.name]));
  return answer.sets.map((s) => {
    const names = [...new Set(s.files.map((p) => nameOf.get(p) ?? baseName(p)))];
    return `${on ? "✓" : "○"} ${s.stem}: ${s.name}, ${s.striped.w} × ${s.striped.h}, from ${names.join(" + ")}`;
  });
}

function baseName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}
