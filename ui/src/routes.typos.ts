// Misspellings the page's type check must refuse: each call below fails to compile, and an
// "@ts-expect-error" that finds no error fails the check itself. Never bundled.

import { apiCall, tokenUrl } from "./api";

export async function typos(): Promise<void> {
  // @ts-expect-error a route the program doesn't have
  await apiCall("statsu");
  // @ts-expect-error a misspelt member of a body
  await apiCall("reveal", { pth: "/videos/a.mp4" });
  // @ts-expect-error a body left out where the route needs one
  await apiCall("probe");
  // @ts-expect-error a member of the wrong type
  await apiCall("log", { since: "7" });
  const info = await apiCall("info");
  // @ts-expect-error a misspelt member of an answer
  void info.verison;
  // @ts-expect-error a misspelt member of a byte route's query
  void tokenUrl("thumb", { path: "/videos/a.mp4", time: "2" });
}
