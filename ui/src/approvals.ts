// The client approvals box: the "Send for approval" tab (up to six ribbons, the link's
// details, its progress, then copy, open or e-mail it) beside the "Sent links" tab.

import { apiCall } from "./api";
import { askList, lastList, listTab, onList, startApprovalList } from "./approvallist";
import { closeOnBackdrop, copyButton } from "./boxes";
import { el, replace } from "./dom";
import type { ApprovalReq } from "./routes";
import { getSetting, setSetting } from "./settings";

/** One ribbon of the send tab. */
export interface Ribbon { path: string; w: number; h: number; label: string; ticked: boolean }

const maxRibbons = 6;
let ribbons: Ribbon[] = [];
let making = false;
let box: ReturnType<typeof build> | null = null;

const baseName = (p: string) => p.split(/[\\/]/).pop() ?? p;
const withoutExt = (name: string) => name.replace(/\.[^.]*$/, "");
const message = (err: unknown) => err instanceof Error ? err.message : String(err);

function field(label: string, input: HTMLElement): HTMLElement {
  return el("label", { class: "field" }, el("span", { text: label }), input);
}

function build() {
  const dialog = el("dialog", { id: "approvalsBox", class: "approvals-box" });
  const close = () => dialog.close();
  const tabSend = el("button", { type: "button", class: "ap-tab", id: "apTabSend", text: "Send for approval" });
  const tabList = el("button", { type: "button", class: "ap-tab", id: "apTabList", text: "Sent links" });

  const list = el("div", { class: "ap-ribbons", id: "apRibbons" });
  const sixNote = el("span", { class: "hint", id: "apSixNote" });
  const title = el("input", { id: "apTitle", maxlength: 120 });
  const client = el("input", { id: "apClient", maxlength: 80 });
  const from = el("input", { id: "apFrom", maxlength: 80 });
  const day = el("input", { id: "apDay", type: "date" });
  const note = el("textarea", { id: "apNote", maxlength: 1500, rows: 3 });
  const days = el("select", { id: "apDays" }, ...[7, 14, 30, 60].map((d) => el("option", { value: d, text: `${d} days`, selected: d === 30 })));
  const step = el("div", { class: "hint", id: "apStep" });
  const bar = el("div", {});
  const progress = el("div", { class: "ap-progress", id: "apProgress", hidden: true }, step, el("div", { class: "bar" }, bar));
  const linkField = el("input", { id: "apLink", readonly: true });
  const status = el("p", { class: "ap-status", id: "apSendStatus" });
  const show = (text: string, error = false) => {
    status.textContent = text;
    status.className = error ? "ap-status error" : "ap-status";
  };
  const fail = (err: unknown) => show(message(err), true);
  const makeBtn = el("button", { type: "button", id: "apMake", text: "Make the link" });
  const cancelBtn = el("button", { type: "button", id: "apCancel", text: "Cancel", hidden: true });
  const copyBtn = copyButton("Copy", () => linkField.value, fail);
  const done = el("div", { class: "ap-done", id: "apDone", hidden: true },
    el("p", { text: "Your link is ready. Send it to your client by text or email." }), linkField,
    el("div", { class: "buttons" }, copyBtn,
      el("button", { type: "button", text: "Open it", onclick: () => apiCall("open-link", { url: linkField.value }).catch(fail) }),
      el("button", { type: "button", text: "Email it…", onclick: () => mail() }),
      el("button", { type: "button", text: "Send another", onclick: () => another() })));

  const drawRibbons = () => {
    const ticked = ribbons.filter((r) => r.ticked).length;
    sixNote.textContent = ticked > maxRibbons ? `One link can show up to ${maxRibbons} ribbons.` : "";
    makeBtn.disabled = making || ticked < 1 || ticked > maxRibbons;
    if (!ribbons.length) {
      replace(list, el("p", { class: "hint", text: "Make your files first, then click Send for approval beside them, or add a video file." }));
      return;
    }
    replace(list, ...ribbons.map((r) => {
      const box = el("input", { type: "checkbox", checked: r.ticked });
      box.addEventListener("change", () => {
        r.ticked = box.checked;
        drawRibbons();
      });
      return el("label", { class: "ap-ribbon" }, box, el("span", {}, el("b", { text: r.label }),
        el("div", { class: "hint", text: `${r.w} × ${r.h} · ${baseName(r.path)}` })));
    }));
  };
  const fillTitle = (name: string) => {
    if (!title.value) title.value = withoutExt(name).slice(0, 120);
  };
  const add = async () => {
    show("");
    try {
      const v = await apiCall("approval/pick");
      if (v.cancelled) return;
      const ticked = ribbons.filter((r) => r.ticked).length;
      ribbons.push({ path: v.path, w: v.width, h: v.height, label: withoutExt(baseName(v.path)).slice(0, 80), ticked: ticked < maxRibbons });
      fillTitle(baseName(v.path));
      drawRibbons();
    } catch (err) {
      fail(err);
    }
  };
  const mail = () => {
    const name = client.value.trim();
    const body = [`Hi${name ? " " + name : ""},`, "", `Here's a preview of ${title.value.trim()} for you to check:`, linkField.value, "",
      "It plays on your phone. Tap Approve, or tell me what you'd like changed.", "", "Thanks"].join("\n");
    apiCall("approval/mail", { subject: "Please approve: " + title.value.trim(), body }).catch(fail);
  };
  const another = () => {
    done.hidden = true;
    makeBtn.hidden = false;
    title.value = "";
    note.value = "";
    show("");
  };

  const follow = async () => {
    for (;;) {
      await new Promise((r) => setTimeout(r, 600));
      const p = await apiCall("approval/progress").catch(() => null);
      if (!p) continue;
      step.textContent = p.step;
      bar.style.width = `${Math.round(p.pct * 100)}%`;
      if (p.running) continue;
      making = false;
      cancelBtn.hidden = true;
      progress.hidden = true;
      if (p.error) show(p.error, true);
      else if (p.result) {
        linkField.value = p.result.link;
        done.hidden = false;
        makeBtn.hidden = true;
        void askList({ refresh: true, seen: false });
      }
      drawRibbons();
      return;
    }
  };
  const make = async () => {
    show("");
    const req: ApprovalReq = {
      title: title.value.trim(), client: client.value.trim(), from: from.value.trim(), note: note.value.trim(),
      day: day.value, days: Number(days.value), items: ribbons.filter((r) => r.ticked).map((r) => ({ path: r.path, label: r.label })),
    };
    if (!req.title) {
      show("Give it a title, so your client knows what it is.", true);
      title.focus();
      return;
    }
    setSetting("apFrom", req.from);
    try {
      await apiCall("approval/send", req);
    } catch (err) {
      return fail(err);
    }
    making = true;
    drawRibbons();
    cancelBtn.hidden = false;
    done.hidden = true;
    step.textContent = "";
    bar.style.width = "0%";
    progress.hidden = false;
    await follow();
  };
  makeBtn.addEventListener("click", () => void make());
  cancelBtn.addEventListener("click", () => void apiCall("approval/cancel").catch(() => {}));

  const sendTab = el("div", { class: "ap-pane", id: "apSendTab" },
    el("h3", { text: "Ribbons to show" }), list,
    el("div", {}, el("button", { type: "button", id: "apAdd", text: "+ Add a video file…", onclick: () => void add() }), " ", sixNote),
    field("Title", title), field("Client", client), field("From", from), field("Match day (optional)", day),
    field("Note to the client (optional)", note), field("The link works for", days),
    el("p", { class: "hint", text: "The app makes a small preview of each ribbon (up to 90 seconds, no sound) and keeps it on the Lumastrider server until the link ends or you delete it. Anyone with the link can watch it and reply, so only send it to your client." }),
    progress, done, status,
    el("div", { class: "buttons" }, makeBtn, cancelBtn, el("button", { type: "button", text: "Close", onclick: close })));
  const listPane = listTab(close);

  const select = (which: "send" | "list") => {
    sendTab.hidden = which !== "send";
    listPane.hidden = which !== "list";
    tabSend.setAttribute("aria-selected", String(which === "send"));
    tabList.setAttribute("aria-selected", String(which === "list"));
    if (which === "list") void askList({ refresh: true, seen: true });
  };
  tabSend.addEventListener("click", () => select("send"));
  tabList.addEventListener("click", () => select("list"));
  onList(() => {
    const n = lastList().approvals?.length ?? 0;
    tabList.textContent = n ? `Sent links (${n})` : "Sent links";
  });

  dialog.append(el("h2", { text: "Client approvals" }),
    el("p", { text: "Send a client a link to watch the ribbon on a stadium mock-up on their phone, and approve it or ask for changes before match day. Their reply shows here and is emailed to you." }),
    el("div", { class: "ap-tabs", role: "tablist" }, tabSend, tabList), sendTab, listPane);
  closeOnBackdrop(dialog);
  document.body.append(dialog);
  return { dialog, select, drawRibbons, fillTitle, from };
}

function ensureBox() {
  box ??= build();
  return box;
}

/** Opens the box: on "Sent links" when replies are unseen, else on "Send for approval". */
export function openApprovals(tab?: "send"): void {
  const b = ensureBox();
  if (!b.from.value) b.from.value = getSetting("apFrom", "");
  b.drawRibbons();
  if (!b.dialog.open) b.dialog.showModal();
  b.select(tab ?? (lastList().unseen > 0 ? "list" : "send"));
}

/** Replaces the ribbon list with a job's files (the first six ticked) and opens the send tab. */
export function sendForApproval(entries: Omit<Ribbon, "ticked">[], title: string): void {
  ribbons = entries.map((e, i) => ({ ...e, ticked: i < maxRibbons }));
  const b = ensureBox();
  b.fillTitle(title);
  openApprovals("send");
}

/** Starts following the list of sent links. */
export function wireApprovals(): void {
  startApprovalList(() => box?.dialog.open ?? false);
}
