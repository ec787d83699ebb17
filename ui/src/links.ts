// Outside links open in the default browser through the program, not inside the page's window.

import { apiCall } from "./api";

export function wireLinks(): void {
  document.addEventListener("click", (e) => {
    const link = (e.target as Element | null)?.closest?.("a[href]") as HTMLAnchorElement | null;
    if (!link || !link.href.startsWith("https://")) return;
    e.preventDefault();
    const url = link.href;
    apiCall("open-link", { url }).catch(() => window.open(url, "_blank", "noopener"));
  });
}
