// The Batch section.

import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const batch: Section = {
  mode: "batch",
  label: "Batch",
  state: "batching",
  hostId: "batchHost",
  wire(host) {
    host.append(notBuiltCard("Batch"));
  },
};
