// What the page learns from its own address and from "/api/info".

const params = new URLSearchParams(typeof location === "undefined" ? "" : location.search);

/** The per-run token, sent with every API call; empty when the address has none. */
export const token = params.get("t") ?? "";

/** True when the program's own window shows the page (it appends "&w=1" to the address). */
export const inWindow = params.has("w");

/** The file manager's name for "Show in …" buttons; "/api/info" names it. */
export let fileManager = "folder";

export function setFileManager(name: string): void {
  if (name) fileManager = name;
}
