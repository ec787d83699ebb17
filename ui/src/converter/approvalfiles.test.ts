import assert from "node:assert/strict";
import { test } from "node:test";
import { approvalEntries } from "./approvalfiles";
import type { OutputState } from "./progress";

const out = (o: Partial<OutputState>): OutputState => ({ size: { w: 1920, h: 80 }, path: "", progress: 1, status: "done", ...o });

test("a job's stripped, preview and HAP files give way to the MP4 of each size", () => {
  const job = {
    running: false,
    outputs: [
      out({ screens: ["Home North"], files: ["/o/North stripped.mp4", "/o/North HAP.mov", "/o/North.MP4"] }),
      out({ screens: ["Preview video"], path: "/o/preview.mp4" }),
      out({ spec: "1920 × 160, striped into 2 rows", path: "/o/full.mp4" }),
      out({ size: { w: 960, h: 64 }, source: "clip", files: ["/o/small-hap.mov", "/o/small.mov"] }),
      out({ size: { w: 640, h: 32 }, files: ["/o/only-hap.mov"] }),
      out({ files: ["/o/PREVIEW.mp4"] }),
      out({ status: "error", path: "/o/failed.mp4" }),
    ],
  };
  assert.deepEqual(approvalEntries(job), [
    { path: "/o/North.MP4", w: 1920, h: 80, label: "Home North" },
    { path: "/o/small.mov", w: 960, h: 64, label: "clip · 960 × 64" },
    { path: "/o/only-hap.mov", w: 640, h: 32, label: "640 × 32" },
  ]);
});
