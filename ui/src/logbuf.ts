// The Diagnostics panel's model: the page's copy of the log and how the poll follows it.

import type { LogLine } from "./routes";
export type { LogLine } from "./routes";

/** The page's copy keeps the newest lines; the terminal keeps fewer rows. */
export const copyLimit = 3000;
export const rowLimit = 1500;

const pad2 = (v: number) => String(v).padStart(2, "0");

/** Returns a line as the panel shows it: local time, two blanks, "$ " for commands, the text. */
export function fmtLine(line: LogLine): string {
  const d = new Date(line.t);
  const time = `${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}`;
  return `${time}  ${line.k === "cmd" ? "$ " : ""}${line.s}`;
}

/** The newest lines of the log, for "Copy log" and the support report. */
export class LogCopy {
  lines: LogLine[] = [];

  add(lines: LogLine[]): void {
    this.lines.push(...lines);
    if (this.lines.length > copyLimit) this.lines = this.lines.slice(-copyLimit);
  }

  clear(): void {
    this.lines = [];
  }

  text(): string {
    return this.lines.map(fmtLine).join("\n");
  }
}

/**
 * Follows the log: each tick asks for the lines after the last number it got. A tick while one is
 * under way does nothing, so no line arrives twice; a failed tick is simply tried again next time.
 */
export class LogFollower {
  since = 0;
  private busy = false;

  constructor(
    private readonly fetchLog: (since: number) => Promise<{ lines: LogLine[] | null; last: number }>,
    private readonly show: (lines: LogLine[]) => void,
  ) {}

  async tick(): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    try {
      const answer = await this.fetchLog(this.since);
      const lines = answer.lines ?? [];
      if (typeof answer.last === "number") this.since = answer.last;
      if (lines.length) this.show(lines);
    } catch {
      // the next tick tries again
    } finally {
      this.busy = false;
    }
  }
}
