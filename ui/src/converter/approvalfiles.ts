// What "Send for approval" puts in the approvals box: one file of each sendable output of a job.

import { approvable, type JobState, type OutputState } from "./progress";

const baseName = (p: string) => p.split(/[\\/]/).pop() ?? p;

/** The file a client is shown: an MP4 before others, never a stripped or preview file; "" when none. */
export function approvalFile(o: OutputState): string {
  const files = (o.files?.length ? o.files : o.path ? [o.path] : []).filter((f) => !/stripped|preview/i.test(baseName(f)));
  return files.find((f) => f.toLowerCase().endsWith(".mp4")) ?? files.find((f) => !/hap/i.test(baseName(f))) ?? files[0] ?? "";
}

/** The job's sendable outputs in order, each with its file, size and label. */
export function approvalEntries(job: JobState): { path: string; w: number; h: number; label: string }[] {
  return (job.outputs ?? []).filter(approvable).map((o) => ({
    path: approvalFile(o), w: o.size.w, h: o.size.h,
    label: ((o.source ? o.source + " · " : "") + (o.screens?.length ? o.screens.join(", ") : `${o.size.w} × ${o.size.h}`)).slice(0, 80),
  })).filter((e) => e.path);
}
