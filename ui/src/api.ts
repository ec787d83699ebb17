// Calls to the program's JSON API, typed by the route map (routes.ts).

import { token } from "./env";
import type { ByteRoutes, Routes } from "./routes";

export const noResponse = "No response from the app. Is it still running?";

/** A route of the program's API: the path after "/api/". */
export type Route = keyof Routes;
/** The body a route takes. */
export type RequestOf<R extends Route> = Routes[R]["req"];
/** The answer a route gives. */
export type AnswerOf<R extends Route> = Routes[R]["answer"];

/** The body (left out where the route needs no member) and the query of a call. */
type CallArgs<R extends Route> = {} extends RequestOf<R>
  ? [body?: RequestOf<R>, query?: Record<string, string | number>]
  : [body: RequestOf<R>, query?: Record<string, string | number>];

/**
 * Returns the answer of a finished request, or throws its error. An answer that is not JSON
 * (the program gone, a wrong token, a plain-text 404) counts as the no-response error.
 */
export function readAnswer(ok: boolean, status: number, statusText: string, body: string): unknown {
  let answer: unknown;
  try {
    answer = JSON.parse(body);
  } catch {
    answer = { error: noResponse };
  }
  const error = answer !== null && typeof answer === "object" ? (answer as { error?: unknown }).error : undefined;
  if (error) throw new Error(String(error));
  // An empty status text would leave the banner blank, so the number stands in for it.
  if (!ok) throw new Error(statusText || `HTTP ${status}`);
  return answer;
}

/** Posts the body as JSON to "/api/" + route (with the query, if any) and the token, and returns the decoded answer. */
export async function apiCall<R extends Route>(route: R, ...[body, query]: CallArgs<R>): Promise<AnswerOf<R>> {
  const q = query ? "?" + new URLSearchParams(Object.entries(query).map(([k, v]) => [k, String(v)])).toString() : "";
  const res = await fetch("/api/" + route + q, {
    method: "POST",
    headers: { "X-Token": token, "Content-Type": "application/json" },
    body: JSON.stringify(body ?? {}),
  });
  return readAnswer(res.ok, res.status, res.statusText, await res.text()) as AnswerOf<R>;
}

/** Returns the address of a GET route that answers with bytes, with the token as "t". */
export function tokenUrl<R extends keyof ByteRoutes>(path: R, query: ByteRoutes[R]): string {
  const q = new URLSearchParams({ t: token });
  for (const [k, v] of Object.entries(query)) q.set(k, String(v));
  return "/api/" + path + "?" + q.toString();
}
