// The playout section.

import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const playout: Section = {
  mode: "playout",
  label: "Playout",
  state: "playouting",
  hostId: "playoutHost",
  wire(host) {
    host.append(notBuiltCard("Playout"));
  },
};
