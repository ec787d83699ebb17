// The Diagnostics panel: follows the program's log every second while open.

import { apiCall } from "./api";
import { showBanner } from "./banner";
import { dialogs } from "./dialogs";
import { byId, el } from "./dom";
import { LogCopy, LogFollower, fmtLine, rowLimit, type LogLine } from "./logbuf";
import { getSetting, setSetting } from "./settings";
import { repeat } from "./timers";

const copy = new LogCopy();
let open = true;

const follower = new LogFollower((since) => apiCall("log", { since }), showLines);

function showLines(lines: LogLine[]): void {
  const term = byId("terminal");
  const atEnd = term.scrollHeight - term.scrollTop - term.clientHeight <= 40;
  const rows = document.createDocumentFragment();
  for (const line of lines) rows.append(el("div", { class: "k-" + line.k, text: fmtLine(line) }));
  term.append(rows);
  while (term.childElementCount > rowLimit) term.firstElementChild!.remove();
  copy.add(lines);
  if (atEnd) term.scrollTop = term.scrollHeight;
}

/** Returns the page's copy of the log as shown, one line each. */
export function logText(): string {
  return copy.text();
}

function setOpen(next: boolean): void {
  open = next;
  byId("diag").classList.toggle("closed", !open);
  byId("diagToggle").textContent = open ? "Hide" : "Show";
}

async function copyLog(button: HTMLButtonElement): Promise<void> {
  const text = copy.text();
  let done = false;
  try {
    await navigator.clipboard.writeText(text);
    done = true;
  } catch {
    done = copyThroughField(text);
  }
  if (!done) {
    showBanner("Couldn’t copy the log.");
    return;
  }
  button.textContent = "Copied";
  setTimeout(() => (button.textContent = "Copy log"), 1500);
}

/** Copies through a hidden text field, for when the clipboard can't be written directly. */
function copyThroughField(text: string): boolean {
  const field = el("textarea", { readonly: true, style: "position:fixed;left:-9999px;top:0" });
  field.value = text;
  document.body.append(field);
  field.select();
  try {
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    field.remove();
  }
}

/** Gives the panel its stored state, wires its buttons and starts its poll. */
export function wireDiag(): void {
  setOpen(getSetting<unknown>("diagOpen", true) !== false);
  const copyBtn = byId<HTMLButtonElement>("diagCopy");
  copyBtn.addEventListener("click", () => void copyLog(copyBtn));
  byId("diagClear").addEventListener("click", () => {
    byId("terminal").replaceChildren();
    copy.clear();
  });
  byId("diagToggle").addEventListener("click", () => {
    setOpen(!open);
    setSetting("diagOpen", open);
    if (open) void follower.tick();
  });
  byId("diagSupport").addEventListener("click", () => dialogs.support());
  repeat(1000, () => {
    if (open) void follower.tick();
  });
}
