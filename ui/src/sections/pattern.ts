// The test pattern section.

import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const pattern: Section = {
  mode: "pattern",
  label: "Test pattern",
  state: "patterning",
  hostId: "patternHost",
  wire(host) {
    host.append(notBuiltCard("Test pattern"));
  },
};
