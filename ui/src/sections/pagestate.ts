// The page's state as the support report shows it: the section, the banner's message, the
// Converter's source, settings and ticked screens, and the window.

import { bannerText } from "../banner";
import { buildOptions, jobContent, stripStartValue, strippedOn } from "../converter/shared";
import { source } from "../converter/source";
import { mode } from "../current";
import { jobScreens } from "../picker/card";
import type { Screen } from "../routes";
import type { Mode } from "../section";
import { setPageState } from "../support";

const sectionNames: Partial<Record<Mode, string>> = {
  design: "Designer", batch: "Batch", pattern: "Test pattern", playlist: "Playlist", playout: "Playout",
};

function screenName(s: Screen): string {
  if (s.slot) return `Custom size ${s.slot}`;
  return [s.venue, s.screen].filter(Boolean).join(" ") || "Screen";
}

function ticked(s: Screen) {
  return {
    screen: screenName(s), league: s.league ?? "", w: s.w, h: s.h, fps: s.fps ?? 0, len: s.len ?? 0, file: s.file ?? "",
    tc: s.tc ?? false, content: s.content ?? "", name: s.name ?? "", gaps: s.gaps ?? [], custom: s.slot ?? 0,
  };
}

function settings(): unknown {
  try {
    return buildOptions();
  } catch {
    return null;
  }
}

function pageState() {
  return {
    section: sectionNames[mode] ?? "Converter",
    message: bannerText(),
    video: source.current?.info ?? null,
    content: jobContent(),
    settings: settings(),
    ticked: jobScreens().screens.map(ticked),
    stripped: strippedOn() ? { firstRowStartsAt: stripStartValue() } : false,
    design: null,  // the Designer's state export isn't made yet
    window: `${innerWidth} × ${innerHeight}`,
    browser: navigator.userAgent,
  };
}

/** Lets the support box read the page's state. */
export function wirePageState(): void {
  setPageState(pageState);
}
