// The "Sent links" tab of the approvals box: the client links with their replies, the unseen
// badge in the top bar, and when the list is asked for. Names and texts of replies come from
// anyone who has a link, so they only ever go in as text.

import { apiCall } from "./api";
import { copyButton } from "./boxes";
import { byId, el, replace } from "./dom";
import type { ApprovalLink, ApprovalList } from "./routes";
import { later, repeat } from "./timers";

let last: ApprovalList = { approvals: null, at: 0, error: "", seen: {}, unseen: 0 };
const listeners: (() => void)[] = [];

// The tab's parts, made with the box.
let parts: { note: HTMLElement; cards: HTMLElement; status: HTMLElement } | null = null;

/** Returns the last list answer. */
export function lastList(): ApprovalList {
  return last;
}

/** Runs fn now and after every list answer (the tab title follows the count). */
export function onList(fn: () => void): void {
  listeners.push(fn);
  fn();
}

const dayMonth = (t?: number) => t ? new Date(t * 1000).toLocaleDateString(undefined, { day: "numeric", month: "short" }) : "";
const dayMonthTime = (t: number) => new Date(t * 1000).toLocaleString(undefined, { day: "numeric", month: "short", hour: "numeric", minute: "2-digit" });

function pillOf(l: ApprovalLink): string {
  if (l.ready === false) return "Not finished";
  return l.status === "approved" ? "Approved" : l.status === "changes" ? "Changes asked for" : "Waiting";
}

function showError(err: unknown): void {
  if (!parts) return;
  const { status } = parts;
  status.textContent = err instanceof Error ? err.message : String(err);
  status.className = "ap-status error";
}

function card(l: ApprovalLink): HTMLElement {
  const replies = l.replies ?? [];
  const items = l.items?.length ?? 0;
  const lastReply = replies.at(-1);
  const del = el("button", { type: "button", text: "Delete" });
  del.addEventListener("click", () => {
    if (confirm(`Delete the link for “${l.title ?? ""}”? Your client won’t be able to open it any more.`)) {
      void askList({ refresh: true, seen: true, delete: l.id });
    }
  });
  return el("div", { class: "ap-card" },
    el("div", {}, el("b", { text: (l.title ?? "") + (l.client ? " · " + l.client : "") }), " ",
      el("span", { class: "pill", text: pillOf(l) }),
      replies.length > (last.seen[l.id] ?? 0) && el("span", { class: "pill new", text: "New reply" })),
    el("div", { class: "hint", text: `Sent ${dayMonth(l.created)} · ${items} ribbon${items === 1 ? "" : "s"} · link ends ${dayMonth(l.expires)}` }),
    lastReply && el("div", { class: "ap-reply", text: `${lastReply.name}, ${dayMonthTime(lastReply.at)}: ` +
      (lastReply.d === "approved" ? "Approved" : "Asked for changes") + (lastReply.text ? `. “${lastReply.text}”` : "") +
      (replies.length > 1 ? `  (${replies.length} replies, all on the link’s page)` : "") }),
    el("div", { class: "buttons" },
      copyButton("Copy link", () => l.link ?? "", showError),
      el("button", { type: "button", text: "Open", onclick: () => apiCall("open-link", { url: l.link ?? "" }).catch(showError) }),
      del));
}

function draw(seenAsked: boolean): void {
  const badge = byId("approvalsBadge");
  const unseen = seenAsked ? 0 : last.unseen;
  badge.textContent = String(unseen);
  badge.hidden = unseen === 0;
  for (const fn of listeners) fn();
  if (!parts) return;
  const { note, cards } = parts;
  note.textContent = last.at ? "Checked " + dayMonthTime(last.at) : "";
  const links = last.approvals ?? [];
  if (!links.length) replace(cards, el("p", { class: "hint", text: "No links yet. Links you send show here with your client’s replies." }));
  else replace(cards, ...links.map(card));
}

/** Asks for the list and draws it. */
export async function askList(q: { refresh: boolean; seen: boolean; delete?: string }): Promise<void> {
  if (q.refresh && parts) parts.note.textContent = "Checking for replies…";
  try {
    last = await apiCall("approval/list", { refresh: q.refresh, seen: q.seen, delete: q.delete ?? "" });
    if (parts) {
      parts.status.textContent = last.error;
      parts.status.className = last.error ? "ap-status error" : "ap-status";
    }
    draw(q.seen);
  } catch (err) {
    showError(err);
  }
}

/** The list tab's contents, with its own Close. */
export function listTab(close: () => void): HTMLElement {
  const note = el("p", { class: "hint ap-note" });
  const cards = el("div", { class: "ap-cards", id: "apCards" });
  const status = el("p", { class: "ap-status", id: "apListStatus" });
  parts = { note, cards, status };
  return el("div", { class: "ap-pane", id: "apListTab" },
    el("div", { class: "ap-head" }, note, el("button", { type: "button", text: "Refresh", onclick: () => askList({ refresh: true, seen: true }) })),
    cards, status,
    el("div", { class: "buttons" }, el("button", { type: "button", text: "Close", onclick: close })));
}

/** The list at load from the cache, refreshed 4 s later, then every 10 minutes while a link waits. */
export function startApprovalList(boxOpen: () => boolean): void {
  void askList({ refresh: false, seen: false });
  later(4000, () => void askList({ refresh: true, seen: false }));
  repeat(600000, () => {
    const waiting = (last.approvals ?? []).some((l) => l.status === "waiting" || l.ready === false);
    if (!boxOpen() && waiting) void askList({ refresh: true, seen: false });
  });
}
