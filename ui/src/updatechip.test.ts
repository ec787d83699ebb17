import assert from "node:assert/strict";
import { test } from "node:test";
import { chipFor, type ChipMessage } from "./updatechip";

test("the chip takes the first case that applies", () => {
  const offer = { v: "2.0.0", n: "Faster.", d: 0, p: "linux-amd64", z: 1, h: "" };
  const checking: ChipMessage = { text: "Checking for updates…", until: 2000 };
  const failed: ChipMessage = { text: "Couldn’t check for updates", error: "No answer", until: 2000 };
  const cases: [string, any, ChipMessage | null, number, string | null, boolean?, string?][] = [
    // name, status, message, now, chip text (null: hidden), warning style, tooltip
    ["nothing", { version: "1.0.0" }, null, 0, null],
    ["a current message", { version: "1.0.0" }, checking, 1000, "Checking for updates…", false, ""],
    ["a message with an error", { version: "1.0.0" }, failed, 1000, "Couldn’t check for updates", true, "No answer"],
    ["an expired message", { version: "1.0.0" }, checking, 2000, null],
    ["updated", { version: "1.1.0", updated: "1.0.0" }, null, 0, "Updated to 1.1.0", false, "Updated from 1.0.0"],
    ["an offer beats the message", { update: offer, updatePct: 0.436 }, checking, 1000, "Downloading update 2.0.0… 44%"],
    ["an offer with an error", { update: offer, updateError: "No room" }, null, 0, "Update 2.0.0 can’t install here", true, "No room"],
    ["ready", { update: offer, updateReady: true }, null, 0, "Update 2.0.0 ready · Restart", false,
      "What’s new:\nFaster.\n\nClick to install it now. Otherwise it installs the next time Lumastrider starts."],
    ["ready without notes", { update: { v: "2.0.0" }, updateReady: true }, null, 0, "Update 2.0.0 ready · Restart", false,
      "Click to install it now. Otherwise it installs the next time Lumastrider starts."],
  ];
  for (const [name, status, message, now, text, warn, tip] of cases) {
    const chip = chipFor(status, message, now);
    assert.equal(chip?.text ?? null, text, name);
    if (warn !== undefined) assert.equal(chip?.warn, warn, name);
    if (tip !== undefined) assert.equal(chip?.tip, tip, name);
  }
  assert.equal(chipFor({ version: "1.1.0", updated: "1.0.0" }, null, 0, true), null);
  assert.equal(chipFor({ update: offer, updateError: "No room" }, null, 0)?.banner, "Update 2.0.0: No room");
});
