// The support box: a note and a reply address sent, or saved as a file, with the program's
// diagnostic report; the report itself can be looked at first.

import { apiCall } from "./api";
import { closeOnBackdrop } from "./boxes";
import { el } from "./dom";
import { getSetting, setSetting } from "./settings";

let pageState: () => unknown = () => null;

/** The sections hand over how the page's state is read for the report. */
export function setPageState(read: () => unknown): void {
  pageState = read;
}

let box: HTMLDialogElement | null = null;

function message(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

function build(): HTMLDialogElement {
  const note = el("textarea", { id: "supNote", rows: 6 });
  const email = el("input", { id: "supEmail", type: "email", autocomplete: "email" });
  const status = el("p", { id: "supStatus", class: "sup-status" });
  const previewText = el("pre", { id: "supPreview", class: "sup-preview", text: "Loading…" });
  const preview = el("details", { id: "supDetails" }, el("summary", { text: "See exactly what’s sent" }), previewText);
  const send = el("button", { type: "button", id: "supSend", text: "Send" });
  const save = el("button", { type: "button", id: "supSave", text: "Save as a file instead" });
  const close = el("button", { type: "button", text: "Close" });
  const body = () => ({ note: note.value, email: email.value.trim(), page: pageState() });
  const show = (text: string, kind: "" | "error" | "success") => {
    status.textContent = text;
    status.className = `sup-status ${kind}`;
  };

  preview.addEventListener("toggle", () => {
    if (!preview.open) return;
    previewText.textContent = "Loading…";
    apiCall("support/preview", body()).then((a) => { previewText.textContent = a.text; },
      (err) => { previewText.textContent = message(err); });
  });
  const act = async (button: HTMLButtonElement, busy: string, run: () => Promise<void>) => {
    setSetting("supEmail", email.value.trim());
    show("", "");
    const label = button.textContent;
    send.disabled = save.disabled = true;
    button.textContent = busy;
    try {
      await run();
    } catch (err) {
      show(message(err), "error");
    } finally {
      button.textContent = label;
      send.disabled = save.disabled = false;
    }
  };
  send.addEventListener("click", () => act(send, "Sending…", async () => {
    const a = await apiCall("support/send", body());
    show(`Sent, thank you. Your reference is ${a.ref}. We’ll reply to ${a.email || "you"} by email.`, "success");
    note.value = "";
  }));
  save.addEventListener("click", () => act(save, "Saving…", async () => {
    const a = await apiCall("support/save", body());
    show(`Saved to your ${a.folder} folder as “${a.name}”. Please email it to ${LS_SUPPORT_EMAIL} with a line on what happened.`, "success");
  }));

  const dialog = el("dialog", { id: "supportBox", class: "support-box" },
    el("h2", { text: "Send to support" }),
    el("p", { text: "Tell us what you were doing and what went wrong. The app’s log goes with it, so we can see what happened." }),
    el("label", { class: "field" }, el("span", { text: "What happened?" }), note),
    el("label", { class: "field" }, el("span", { text: "Your email, for our reply" }), email),
    el("p", { class: "hint", text: "We need it to reply to you." }),
    el("p", { class: "hint", text: "The app’s version, this computer’s name, your settings, the ticked screens and the name and size of the video go with it. No videos or pictures are sent." }),
    preview, status,
    el("div", { class: "buttons" }, send, save, close));
  close.addEventListener("click", () => dialog.close());
  closeOnBackdrop(dialog);
  document.body.append(dialog);
  return dialog;
}

/** Opens the support box with the reply address remembered and the note focused. */
export function openSupport(): void {
  box ??= build();
  const email = box.querySelector<HTMLInputElement>("#supEmail")!;
  if (!email.value) email.value = getSetting("supEmail", "");
  box.querySelector("#supStatus")!.textContent = "";
  box.querySelector<HTMLDetailsElement>("#supDetails")!.open = false;
  box.querySelector("#supPreview")!.textContent = "Loading…";
  if (!box.open) box.showModal();
  box.querySelector<HTMLTextAreaElement>("#supNote")!.focus();
}
