// The Batch section ("Batch convert"): finished ribbon files checked against a venue's boards and
// made for all of them in one job, followed by the Converter's action bar and "Your files".

import "../batch/batch.css";
import { fileList } from "../batch/filelist";
import { fullBox } from "../batch/fullbox";
import { startBox } from "../batch/startbox";
import { draw, rebuildVenues } from "../batch/state";
import { venueBox } from "../batch/venuebox";
import { onJobEnded, onJobStarted } from "../converter/shared";
import { el } from "../dom";
import { mode } from "../current";
import { onPickerChange } from "../picker/state";
import type { Section } from "../section";

export const batch: Section = {
  mode: "batch",
  label: "Batch",
  state: "batching",
  hostId: "batchHost",
  wire(host) {
    host.append(el("section", { class: "card batch" },
      el("h2", { text: "Batch convert" }),
      venueBox(),
      fileList(),
      startBox(),
      fullBox()));
    onPickerChange(() => {
      if (mode === "batch") rebuildVenues();
    });
    onJobStarted(draw);
    onJobEnded(draw);
  },
  opened() {
    rebuildVenues();
  },
};
