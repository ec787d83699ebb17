// The Playout section: the desk that sets up the output, fills the loop and the cue buttons and
// plays them live.

import "../playout/playout.css";
import { mode } from "../current";
import { airCard } from "../playout/aircard";
import { cueCard } from "../playout/cuecard";
import { desk } from "../playout/desk";
import { fillVenues } from "../playout/layout";
import { loopCard } from "../playout/loopcard";
import { openDesk, wireKeys } from "../playout/open";
import { outputCard } from "../playout/outputcard";
import { playlistRow } from "../playout/playlistrow";
import { onPickerChange } from "../picker/state";
import type { Section } from "../section";

export const playout: Section = {
  mode: "playout",
  label: "Playout",
  state: "playouting",
  hostId: "playoutHost",
  wire(host) {
    host.append(airCard(), outputCard(), loopCard(playlistRow()), cueCard());
    wireKeys();
    onPickerChange(() => {
      if (mode === "playout" && desk.started) fillVenues();
    });
  },
  opened() {
    void openDesk();
  },
};
