// The Playlist section ("Sponsor playlist"): a match day's periods and sponsors, the plan drawn
// live, saving and opening, the running files as a job and the proof of play.

import "../playlist/playlist.css";
import { onJobEnded, onJobStarted } from "../converter/shared";
import { mode } from "../current";
import { onPickerChange } from "../picker/state";
import { setButtons } from "../playlist/actions";
import { drawSection, playlistCard } from "../playlist/panel";
import type { Section } from "../section";

export const playlist: Section = {
  mode: "playlist",
  label: "Playlist",
  state: "playlisting",
  hostId: "playlistHost",
  wire(host) {
    host.append(playlistCard());
    onPickerChange(() => {
      if (mode === "playlist") drawSection();
    });
    onJobStarted(setButtons);
    onJobEnded(() => {
      if (mode === "playlist") setButtons();
    });
  },
  opened() {
    drawSection();
  },
};
