// Small parts shared by the page's modal boxes.

import { el } from "./dom";

/** Closes the dialog on a mouse press on its dark backdrop (which lands on the dialog, outside its box). */
export function closeOnBackdrop(dialog: HTMLDialogElement): void {
  dialog.addEventListener("mousedown", (e) => {
    const r = dialog.getBoundingClientRect();
    if (e.target === dialog && (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom)) dialog.close();
  });
}

/** Puts text on the clipboard: the clipboard interface, else a hidden text area and the browser's copy command. */
export async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = el("textarea", { style: "position:fixed;opacity:0" });
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  }
}

/** A button that copies what text() gives and reads "Copied" for 1.5 s. */
export function copyButton(label: string, text: () => string, onError: (err: unknown) => void): HTMLButtonElement {
  const b = el("button", { type: "button", text: label });
  b.addEventListener("click", () => copyText(text()).then(() => {
    b.textContent = "Copied";
    setTimeout(() => { b.textContent = label; }, 1500);
  }, onError));
  return b;
}
