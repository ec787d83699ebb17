// The sponsor cards: name, client, spot length, colour, the videos per screen size with their
// pick and check, and one booking per period; each card's totals from the plan.

import { apiCall } from "../api";
import { busyButton, showBanner } from "../banner";
import { el, replace } from "../dom";
import { edited, reshaped } from "./changes";
import { removeLink } from "./periods";
import { plan, typingDelay } from "./plan";
import { nextColour } from "./presets";
import { runningScreens } from "./request";
import { bookingOf, sponsorLine } from "./rules";
import { newId, working, type PlSponsor } from "./state";
import { chosenVenue } from "./venue";
import { sizeMarks, takeFiles, type CheckedFile } from "./videos";

const cards = el("div", { id: "plSponsors", class: "pl-sponsors" });
let totals: HTMLElement[] = [];
let spotRows: { s: PlSponsor; box: HTMLElement }[] = [];

function field(label: string, input: HTMLInputElement): HTMLElement {
  return el("label", { class: "pl-field" }, el("span", { class: "hint", text: label }), input);
}

/** Adds the files a pick or a check answered; the ones that could not be taken go to the banner. */
async function addFrom(s: PlSponsor, route: "batch/pick" | "batch/check", body: object = {}): Promise<void> {
  const screens = chosenVenue()?.screens ?? [];
  const answer = await apiCall(route, { ...body, screens });
  if (answer?.cancelled) return;
  const messages = takeFiles(s, Array.isArray(answer?.files) ? (answer.files as CheckedFile[]) : [], screens);
  reshaped();
  if (messages.length) showBanner(messages.join(" "));
}

function videos(s: PlSponsor): HTMLElement {
  const running = runningScreens(chosenVenue(), working().skip);
  const marks = running.length
    ? sizeMarks(running, s.files).map((m) => el("span", { class: "pl-mark" + (m.ok ? " ok" : ""), title: m.tip, text: m.text }))
    : [el("span", { class: "hint", text: "Pick the venue first." })];
  const pick = el("button", { type: "button", class: "pl-pick", text: "Add videos…" });
  pick.addEventListener("click", () => void busyButton(pick, "Choosing…", () => addFrom(s, "batch/pick")));
  const paths = el("textarea", { class: "pl-paths", rows: 1, placeholder: "…or paste the full path to a video", "aria-label": "…or paste the full path to a video" });
  const add = el("button", { type: "button", class: "pl-add", text: "Add" });
  add.addEventListener("click", () => void busyButton(add, "Adding…", async () => {
    const lines = paths.value.split(/\r?\n/).map((l) => l.trim()).filter((l) => l);
    if (lines.length) await addFrom(s, "batch/check", { paths: lines });
  }));
  return el("div", { class: "pl-videos" },
    el("div", { class: "pl-marks" }, ...marks),
    el("div", { class: "pl-row" }, pick, paths, add));
}

function spots(s: PlSponsor): HTMLElement[] {
  return working().periods.map((p) => {
    const input = el("input", { type: "number", class: "pl-book", min: 0, max: 999, step: 1, value: s.spots[p.id] ?? 0 });
    input.addEventListener("input", () => {
      const n = bookingOf(input.value);
      if (n) s.spots[p.id] = n;
      else delete s.spots[p.id];
      edited();
    });
    return el("label", { class: "pl-field" }, el("span", { class: "hint", text: p.name || "Period" }), input);
  });
}

function card(s: PlSponsor): HTMLElement {
  const name = el("input", { type: "text", class: "pl-sname", value: s.name, placeholder: "Sponsor name" });
  name.addEventListener("input", () => {
    s.name = name.value;
    edited(typingDelay);
  });
  const client = el("input", { type: "text", class: "pl-client", value: s.client, placeholder: "Client or agency (optional)" });
  client.addEventListener("input", () => {
    s.client = client.value;
    edited();
  });
  const seconds = el("input", { type: "number", class: "pl-secs", min: 1, max: 3600, step: "any", value: s.seconds });
  seconds.addEventListener("input", () => {
    const n = Number(seconds.value);
    s.seconds = Number.isFinite(n) && n > 0 ? n : 0;
    edited();
  });
  const colour = el("input", { type: "color", class: "pl-colour", value: /^#[0-9a-f]{6}$/i.test(s.colour) ? s.colour : "#888888" });
  colour.addEventListener("input", () => {
    s.colour = colour.value;
    edited(typingDelay);
  });
  const line = el("p", { class: "pl-total hint" });
  totals.push(line);
  const row = el("div", { class: "pl-row pl-spots" });
  spotRows.push({ s, box: row });
  return el("div", { class: "pl-sponsor" },
    el("div", { class: "pl-row" }, field("Sponsor", name), field("Report goes to", client), field("Spot length (s)", seconds),
      field("Colour", colour), removeLink(s.name || "sponsor", () => {
        working().sponsors = working().sponsors.filter((o) => o !== s);
        reshaped();
      })),
    line,
    videos(s),
    el("div", { class: "pl-row" }, el("span", { class: "hint", text: "Spots" }), row));
}

/** Relabels every card's booking fields (a period was renamed). */
export function drawSpots(): void {
  for (const r of spotRows) replace(r.box, ...spots(r.s));
}

/** Shows each card's totals from the latest plan, paired by position. */
export function drawTotals(): void {
  totals.forEach((line, i) => (line.textContent = sponsorLine(plan.latest?.sponsors?.[i])));
}

/** Redraws every sponsor card. */
export function drawSponsors(): void {
  totals = [];
  spotRows = [];
  replace(cards, ...working().sponsors.map(card));
  drawSpots();
  drawTotals();
}

/** Returns the sponsors part of the section. */
export function sponsorsBox(): HTMLElement {
  const add = el("button", { type: "button", id: "plAddSponsor", text: "Add a sponsor" });
  add.addEventListener("click", () => {
    const w = working();
    w.sponsors.push({ id: newId("s"), name: "", client: "", seconds: 30, colour: nextColour(w.sponsors.map((s) => s.colour)),
      files: {}, spots: {} });
    reshaped();
    cards.querySelector<HTMLInputElement>(".pl-sponsor:last-child .pl-sname")?.focus();
  });
  return el("div", { class: "pl-sponsorbox" }, cards, el("div", { class: "pl-row" }, add),
    el("p", { class: "hint" }, "Each sponsor needs a finished video for each screen size at the venue, made in the Converter, Designer or Batch convert. Add them with ",
      el("b", { text: "Add videos" }),
      ": each one is matched to the venue’s screens by its size. Book how many spots each sponsor gets in each period; their spots are spread evenly through it."));
}
