// How a followed job's records read: the overall fraction, the title, the step and time lines
// of the action bar, and the state words and hint of "Your files".

import type { JobState, OutputState } from "../routes";
export type { JobState, OutputState } from "../routes";

const finished = (o: OutputState): boolean => o.status === "done" || o.status === "error";

/** Returns the share of the job done: outputs weighed by "weight" (1 without one), at most 1. */
export function overallFraction(outputs: OutputState[]): number {
  let sum = 0;
  let done = 0;
  for (const o of outputs) {
    const w = o.weight || 1;
    sum += w;
    done += w * (finished(o) ? 1 : Math.max(0, o.progress || 0));
  }
  return sum > 0 ? Math.min(1, done / sum) : 0;
}

/** Returns an output's label: its source and " → " when it has one, then its screens or its size. */
export function outputLabel(o: OutputState): string {
  const what = o.screens?.length ? o.screens.join(", ") : `${o.size.w} × ${o.size.h}`;
  return (o.source ? o.source + " → " : "") + what;
}

/** Returns the output being worked on: the first running or analysing one, with its index. */
export function current(outputs: OutputState[]): { o: OutputState; i: number } | null {
  const i = outputs.findIndex((o) => o.status === "running" || o.status === "analysing");
  return i < 0 ? null : { o: outputs[i], i };
}

export function progressTitle(outputs: OutputState[]): string {
  const c = current(outputs);
  return c ? `Making file ${c.i + 1} of ${outputs.length}: ${outputLabel(c.o)}` : "Starting…";
}

/** Returns the percent shown: rounded down. */
export function percentOf(fraction: number): number {
  return Math.floor(fraction * 100 + 1e-9);
}

export function stepLine(o: OutputState | null): string {
  if (!o) return "Working";
  const stage = o.stage || "Working";
  return o.status === "running" ? `${stage} · ${percentOf(o.progress || 0)}% of this file` : stage;
}

/** Returns a time span as "{s} s" under a minute, else "{m} min {ss} s". */
export function spanText(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  if (total < 60) return `${total} s`;
  return `${Math.floor(total / 60)} min ${String(total % 60).padStart(2, "0")} s`;
}

/** Returns the time line: the time so far and, once it can be told, about how long is left. */
export function timeLine(elapsedMs: number, fraction: number): string {
  let line = spanText(elapsedMs) + " so far";
  if (fraction > 0.03 && elapsedMs > 3000) {
    const rest = ((elapsedMs / 1000) * (1 - fraction)) / fraction;
    line += rest > 90 ? ` · about ${Math.round(rest / 60)} min left` : ` · about ${Math.max(5, Math.round(rest / 5) * 5)} s left`;
  }
  return line;
}

/** Returns the state words of an output in "Your files". */
export function stateText(o: OutputState): string {
  switch (o.status) {
    case "waiting": return "Waiting";
    case "analysing": return "Analysing the design…";
    case "running": return `${o.stage || "Working"} ${percentOf(o.progress || 0)}%`;
    case "done": return "Done";
    case "error": return "Failed";
    default: return o.status;
  }
}

/** Returns the hint of "Your files": how many are done, and once ended how long it took. */
export function filesHint(job: JobState): string {
  const outs = job.outputs ?? [];
  const done = outs.filter((o) => o.status === "done").length;
  if (job.running) return `${done} of ${outs.length} done`;
  let hint = `${done} of ${outs.length} made`;
  if (job.started && job.finished) hint += ` in ${spanText(job.finished - job.started)}`;
  if (outs.some((o) => o.status === "error")) hint += ", some failed";
  return hint;
}

/** Returns the base names of an output's files (of its path without files). */
export function fileNames(o: OutputState): string[] {
  const files = o.files?.length ? o.files : o.path ? [o.path] : [];
  return files.map((f) => f.split(/[\\/]/).pop() ?? f);
}

/** A finished output that can be sent for approval: neither a preview video nor a full-length file. */
export function approvable(o: OutputState): boolean {
  return o.status === "done" && !(o.screens ?? []).some((s) => s.includes("Preview video")) && !(o.spec ?? "").includes("striped into");
}
