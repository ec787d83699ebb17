// The Converter section: the cards Video, Screens, Settings, Preview and Your files, and the action bar.

import { followJob, onJobDraw, showJob } from "../converter/jobpoll";
import type { JobState } from "../converter/progress";
import { restoreSettings } from "../converter/settings";
import { drawYourFiles, showYourFiles } from "../converter/yourfiles";
import { screensCard } from "../picker/card";
import { loadScreens } from "../picker/state";
import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const converter: Section = {
  mode: "convert",
  label: "Converter",
  state: "",
  hostId: "convertCards",
  restore: restoreSettings,
  wire(host) {
    host.append(notBuiltCard("Converter"), screensCard());
    onJobDraw(drawYourFiles);
  },
  started(status) {
    const job = status as JobState | null;
    if (job?.running) {
      followJob();
      showYourFiles();
    } else if (job?.outputs?.length) {
      showJob(job);
      showYourFiles();
    }
    void loadScreens();
  },
};
