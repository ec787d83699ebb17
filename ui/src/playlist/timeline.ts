// The rotation drawn from the plan: per period a head and a bar of its placed spots in their
// sponsors' colours; then the plan's warnings.

import { el, replace } from "../dom";
import { plan } from "./plan";
import { periodLine, spotShare, spotTip, type Plan } from "./rules";

export const timeline = el("div", { id: "plTimeline", class: "pl-timeline" });
export const warnings = el("div", { id: "plWarn", class: "pl-warn" });

function bar(p: Plan["playlist"]["periods"][number], total: Plan["periods"][number] | undefined, colours: Map<string, string>): HTMLElement {
  const used = total?.used ?? 0;
  const length = total?.length ?? p.seconds;
  const blocks = (p.spots ?? []).map((s) => el("span", {
    class: "pl-spot" + (s.fill ? " fill" : ""),
    title: spotTip(s),
    style: `width:${(spotShare(s.seconds, length, used) * 100).toFixed(3)}%;background:${colours.get(s.sponsor) ?? "#888"}`,
  }));
  return el("div", { class: "pl-bar" }, ...blocks);
}

/** Draws the latest plan, or the failure of the latest call in the warning area. */
export function drawTimeline(): void {
  const p = plan.latest;
  if (!p) {
    replace(timeline);
    replace(warnings, plan.error && el("div", { class: "pl-warning", text: plan.error }));
    return;
  }
  const colours = new Map<string, string>();
  for (const s of p.playlist.sponsors ?? []) if (/^#[0-9a-f]{6}$/i.test(s.colour ?? "")) colours.set(s.id, s.colour!);
  replace(timeline, ...(p.playlist.periods ?? []).map((period, i) => el("div", { class: "pl-period" },
    el("div", { class: "pl-period-head" }, el("b", { text: period.name }), " ",
      el("span", { class: "hint", text: periodLine(period, p.periods?.[i]) })),
    bar(period, p.periods?.[i], colours))));
  replace(warnings, ...(p.warnings ?? []).map((w) => el("div", { class: "pl-warning", text: "⚠ " + w })));
}
