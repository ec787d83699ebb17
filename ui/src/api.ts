// Calls to the program's JSON API.

import { token } from "./env";

export const noResponse = "No response from the app. Is it still running?";

export type Answer = any;

/**
 * Returns the answer of a finished request, or throws its error. An answer that is not JSON
 * (the program gone, a wrong token, a plain-text 404) counts as the no-response error.
 */
export function readAnswer(ok: boolean, status: number, statusText: string, body: string): Answer {
  let answer: Answer;
  try {
    answer = JSON.parse(body);
  } catch {
    answer = { error: noResponse };
  }
  const error = answer !== null && typeof answer === "object" ? answer.error : undefined;
  if (error) throw new Error(String(error));
  // An empty status text would leave the banner blank, so the number stands in for it.
  if (!ok) throw new Error(statusText || `HTTP ${status}`);
  return answer;
}

/** Posts the body as JSON to "/api/" + path with the token, and returns the decoded answer. */
export async function apiCall(path: string, body: unknown = {}): Promise<Answer> {
  const res = await fetch("/api/" + path, {
    method: "POST",
    headers: { "X-Token": token, "Content-Type": "application/json" },
    body: JSON.stringify(body ?? {}),
  });
  return readAnswer(res.ok, res.status, res.statusText, await res.text());
}

/** Returns the address of a GET route that answers with bytes, with the token as "t". */
export function tokenUrl(path: string, query: Record<string, string | number> = {}): string {
  const q = new URLSearchParams({ t: token });
  for (const [k, v] of Object.entries(query)) q.set(k, String(v));
  return "/api/" + path + "?" + q.toString();
}
