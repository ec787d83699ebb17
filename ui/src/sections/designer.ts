// The designer section.

import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const designer: Section = {
  mode: "design",
  label: "Designer",
  state: "designing",
  hostId: "designHost",
  wire(host) {
    host.append(notBuiltCard("Designer"));
  },
};
