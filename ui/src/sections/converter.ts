// The Converter section: the cards Video, Screens, Settings, Preview and Your files, and the action bar.

import { screensCard } from "../picker/card";
import { loadScreens } from "../picker/state";
import type { Section } from "../section";
import { notBuiltCard } from "./notbuilt";

export const converter: Section = {
  mode: "convert",
  label: "Converter",
  state: "",
  hostId: "convertCards",
  wire(host) {
    host.append(notBuiltCard("Converter"), screensCard());
  },
  started() {
    void loadScreens();
  },
};
