// The live previews: one "pattern/preview" call per file, one after another, 350 ms after the
// last change (at once on a change of kind or venue). A newer round stops an older one, and an
// answer from an overtaken round is never drawn.

import { apiCall } from "../api";
import { el, replace } from "../dom";
import { mode } from "../current";
import { patternBody } from "./body";
import { caption } from "./captions";
import type { FullGroup, ScreenGroup } from "./groups";
import type { PatternPreviewRequest } from "../routes";
import { groups, pat } from "./state";

export const previews = el("div", { id: "pPrev", class: "p-previews" });

let timer: ReturnType<typeof setTimeout> | undefined;
let round = 0;
/** The requests of the round drawn last (or under way), so an unchanged set isn't asked twice. */
let lastAsked = "";

/** Asks for a new round ms after the last ask. */
export function askPreviews(ms = 350): void {
  clearTimeout(timer);
  timer = setTimeout(() => void startRound(), ms);
}

/** Forgets the round drawn last, so the next ask draws again (the section is shown again). */
export function forgetPreviews(): void {
  lastAsked = "";
}

interface PreviewCall { group: ScreenGroup | FullGroup; body: PatternPreviewRequest }

function calls(): PreviewCall[] {
  const g = groups();
  const pattern = patternBody(pat.s);
  return [
    ...g.screens.map((group) => ({ group, body: { screen: group.screens[0], pattern } })),
    ...g.fulls.map((group) => {
      const f = group.fulls[0];
      return { group, body: { full: { venue: f.venue, name: f.def.name, fps: f.fps, len: f.len }, pattern } };
    }),
  ];
}

function picture(png: string): HTMLElement {
  const img = el("img", { class: "p-preview-img", alt: "Preview" });
  img.addEventListener("load", () => {
    const h = img.naturalHeight;
    // Thin ribbons at twice their size, big pictures smoothed and fitted; the rest at their own pixels.
    if (h < 60) {
      img.style.width = `${img.naturalWidth * 2}px`;
      img.style.height = `${h * 2}px`;
    } else if (h > 320) img.classList.add("fit");
  });
  img.src = png;
  return el("div", { class: "p-preview-frame" }, img);
}

async function startRound(): Promise<void> {
  if (mode !== "pattern") return;
  const list = calls();
  const text = JSON.stringify(list.map((c) => c.body));
  if (text === lastAsked) return;
  lastAsked = text;
  const mine = ++round;
  if (list.length === 0) replace(previews);
  for (const [i, c] of list.entries()) {
    let item: HTMLElement;
    try {
      const answer = await apiCall("pattern/preview", c.body);
      if (mine !== round) return;
      item = el("div", { class: "p-preview" },
        el("div", { class: "hint p-caption", text: caption(c.group, pat.s, Number(answer?.secs) || 0, Number(answer?.fps) || 0) }),
        picture(String(answer?.png ?? "")));
    } catch (err) {
      if (mine !== round) return;
      item = el("div", { class: "p-preview" }, el("div", { class: "p-preview-error", text: err instanceof Error ? err.message : String(err) }));
    }
    // Each answer takes its place; the pictures of the round before stay until then.
    const old = previews.children[i];
    if (old) old.replaceWith(item);
    else previews.append(item);
    if (mode !== "pattern") {
      lastAsked = "";
      return;
    }
  }
  while (previews.children.length > list.length) previews.lastElementChild!.remove();
}
