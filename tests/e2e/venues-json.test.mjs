// "--venues-json" prints the built-in venue table and ends before looking for ffmpeg.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

test("--venues-json prints the venue table indented by one blank", () => {
  const run = spawnSync(join(root, "build", "lumastrider"), ["--venues-json"], {
    env: { PATH: "/nonexistent", HOME: "/nonexistent" },
    encoding: "utf8",
  });
  assert.equal(run.status, 0, run.stderr);
  const table = JSON.parse(run.stdout);
  assert.equal(table.length, 200);
  assert.equal(JSON.stringify(table, null, 1) + "\n", run.stdout);
  assert.deepEqual(table[0], {
    league: "A-League", venue: "HBF Park", screen: "East ribbon", w: 13408, h: 80, fps: 50, len: 30, on: true,
  });
  const endzone = table.find((s) => s.screen === "Ribbonboard endzone (Dolphins games)");
  assert.deepEqual(endzone.gaps, [{ from: 3783, to: 4309 }]);
  assert.equal(endzone.len, undefined);
});
