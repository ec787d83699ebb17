// The Converter section: the cards Video, Screens, Settings, Preview and Your files, and the action bar.

import "../converter/converter.css";
import { drawProgress, drawSummary, wireActionBar } from "../converter/actionbar";
import { followJob, onJobDraw, onJobEnded, showJob } from "../converter/jobpoll";
import { syncJob } from "../converter/jobsync";
import { onPreviewVideoChange, previewCard, refreshPreview } from "../converter/previewcard";
import type { JobState } from "../converter/progress";
import { restoreSettings } from "../converter/settings";
import { refreshNotes, settingsCard } from "../converter/settingscard";
import { drawSpecBox, onFolderChange, sourceCard } from "../converter/sourcecard";
import { drawYourFiles, showYourFiles } from "../converter/yourfiles";
import { screensCard } from "../picker/card";
import { onJobChange } from "../picker/job";
import { onPickerChange } from "../picker/state";
import { loadScreens } from "../picker/state";
import type { Section } from "../section";

// Every redraw of the screens card refreshes what depends on the boards for the job.
function follow(): void {
  drawSpecBox();
  refreshNotes();
  drawSummary();
  refreshPreview();
}

export const converter: Section = {
  mode: "convert",
  label: "Converter",
  state: "",
  hostId: "convertCards",
  restore() {
    restoreSettings();
    syncJob();
  },
  wire(host) {
    host.append(sourceCard(), screensCard(), settingsCard(), previewCard());
    wireActionBar();
    onJobChange(follow);
    onPickerChange(follow);
    onFolderChange(refreshPreview);
    onPreviewVideoChange(drawSummary);
    onJobDraw(drawProgress);
    onJobDraw(drawYourFiles);
    onJobEnded(syncJob);
  },
  started(status) {
    refreshNotes();
    const job = status as JobState | null;
    if (job?.running) {
      followJob();
      showYourFiles(false);
    } else if (job?.outputs?.length) {
      showJob(job);
      showYourFiles(false);
    }
    void loadScreens();
  },
};
