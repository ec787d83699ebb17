// The Test pattern section: screens, a pattern kind with its settings and the file types, live
// previews of every file, and the pattern job followed by the Converter's action bar and "Your files".

import "../pattern/pattern.css";
import { onJobEnded, onJobStarted } from "../converter/shared";
import { mode } from "../current";
import { drawSection, patternCard, updateGo } from "../pattern/panel";
import { askPreviews, forgetPreviews } from "../pattern/previews";
import { restorePattern } from "../pattern/state";
import { onPickerChange } from "../picker/state";
import type { Section } from "../section";

export const pattern: Section = {
  mode: "pattern",
  label: "Test pattern",
  state: "patterning",
  hostId: "patternHost",
  restore() {
    restorePattern();
  },
  wire(host) {
    host.append(patternCard());
    onPickerChange(() => {
      if (mode !== "pattern") return;
      drawSection();
      askPreviews();
    });
    onJobStarted(updateGo);
    onJobEnded(updateGo);
  },
  opened() {
    drawSection();
    forgetPreviews();
    askPreviews(0);
  },
};
