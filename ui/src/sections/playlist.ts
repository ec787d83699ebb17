// The playlist section.

import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const playlist: Section = {
  mode: "playlist",
  label: "Playlist",
  state: "playlisting",
  hostId: "playlistHost",
  wire(host) {
    host.append(notBuiltCard("Playlist"));
  },
};
