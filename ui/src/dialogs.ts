// Dialogs that other subsystems own (support requests, approval links). Until a subsystem puts
// its own opener here, a short "not built yet" box stands in.

import { el } from "./dom";
import { openSupport } from "./support";

function notBuilt(title: string): void {
  const box = el("dialog", {},
    el("h2", { text: title }),
    el("p", { class: "hint", text: "Not built yet." }),
    el("div", { class: "buttons" }, el("button", { type: "button", text: "Close", onclick: () => box.close() })));
  box.addEventListener("close", () => box.remove());
  document.body.append(box);
  box.showModal();
}

export const dialogs = {
  /** Opens the support dialog (online services). */
  support: (): void => openSupport(),
  /** Opens the approval links dialog (online services). */
  approvals: (): void => notBuilt("Approvals"),
};
