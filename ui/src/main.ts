// The page's start, in the order every section relies on.

import "./style.css";
import "./wheel";
import { apiCall } from "./api";
import { wireApprovals } from "./approvals";
import { showBanner, wireBanner } from "./banner";
import { wireDiag } from "./diag";
import { byId } from "./dom";
import { setFileManager } from "./env";
import { startFeedPoll } from "./feed";
import { startStatusPoll, wireLifecycle } from "./lifecycle";
import { wireLinks } from "./links";
import { sections, setMode, wireModes } from "./modes";
import { wirePageState } from "./sections/pagestate";
import { getSetting, mirrorSettings, takeOverStored } from "./settings";
import { showVersion, wireTopBar } from "./topbar";
import { wireUpdates } from "./update";

// The program's stored copy of the settings comes first: nothing may read a setting before it.
takeOverStored(byId("lsPrefs").textContent ?? "");
mirrorSettings();

for (const s of sections) s.restore?.();
wireBanner();
wireTopBar();
wirePageState();
wireApprovals();
wireUpdates();
wireModes();
wireLinks();
wireLifecycle();
for (const s of sections) s.wire(byId(s.hostId));
startFeedPoll();
wireDiag();
startStatusPoll();
for (const s of sections) s.prepare?.();
setMode(getSetting("mode", "convert"));
void reach();

/** Asks the program who it is and whether a job runs; without an answer the rest still works. */
async function reach(): Promise<void> {
  let status: unknown = null;
  try {
    const info = await apiCall("info");
    showVersion(String(info?.version ?? ""));
    setFileManager(String(info?.fileManager ?? ""));
    status = await apiCall("status");
  } catch {
    showBanner("Can’t reach the app. Open Lumastrider again.");
  }
  for (const s of sections) s.started?.(status);
}
