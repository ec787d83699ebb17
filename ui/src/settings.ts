// The page's settings: JSON values in local storage under "mosaicor." + name, mirrored to the
// program (which keeps a copy in case the storage is lost or the page moves to another window).

import { apiCall } from "./api";
import { inWindow } from "./env";

export const prefix = "mosaicor.";

/** The part of the Web Storage interface the settings use; tests pass a fake. */
export interface Store {
  readonly length: number;
  key(index: number): string | null;
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

function localStore(): Store | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null; // storage switched off: settings live only in the controls
  }
}

function settingKeys(store: Store): string[] {
  const keys: string[] = [];
  for (let i = 0; i < store.length; i++) {
    const key = store.key(i);
    if (key !== null && key.startsWith(prefix)) keys.push(key);
  }
  return keys;
}

/** Returns the decoded setting, or the default when it is missing or does not decode. */
export function getSetting<T>(name: string, fallback: T): T {
  try {
    const text = localStore()?.getItem(prefix + name);
    return text === null || text === undefined ? fallback : (JSON.parse(text) as T);
  } catch {
    return fallback;
  }
}

/**
 * Stores the setting JSON-encoded without scheduling the mirror; returns false when the storage
 * refused it (full), so a caller that can say what was lost does.
 */
export function writeSetting(name: string, value: unknown): boolean {
  try {
    localStore()?.setItem(prefix + name, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** Stores the setting JSON-encoded and schedules the mirror; a full storage loses this one value. */
export function setSetting(name: string, value: unknown): void {
  writeSetting(name, value);
  mirror.schedule();
}

/**
 * Takes over the program's stored copy (the text of the page's placeholder element) when it holds
 * settings and either the storage has none yet or the own window meets a copy a browser posted.
 * Returns whether it did.
 */
export function takeOver(store: Store, copyText: string, ownWindow: boolean): boolean {
  let copy: unknown;
  try {
    copy = copyText.trim() === "" ? {} : JSON.parse(copyText);
  } catch {
    return false;
  }
  if (copy === null || typeof copy !== "object" || Array.isArray(copy)) return false;
  const members = Object.entries(copy as Record<string, unknown>);
  const settings = members.filter(([k, v]) => k.startsWith(prefix) && typeof v === "string") as [string, string][];
  if (settings.length === 0) return false;
  const from = (copy as Record<string, unknown>)["ls.from"];
  if (settingKeys(store).length > 0 && !(ownWindow && from === "browser")) return false;
  for (const key of settingKeys(store)) store.removeItem(key);
  for (const [key, value] of settings) store.setItem(key, value);
  return true;
}

/** Runs the take-over against the page's own storage; storage errors skip it. */
export function takeOverStored(copyText: string): void {
  const store = localStore();
  if (!store) return;
  try {
    takeOver(store, copyText, inWindow);
  } catch {
    // storage refused mid-way: the page goes on with what it has
  }
}

/** Returns what the mirror posts: every stored setting's text, and where it comes from. */
export function snapshot(store: Store | null, ownWindow: boolean): Record<string, string> {
  const body: Record<string, string> = {};
  try {
    if (store) for (const key of settingKeys(store)) body[key] = store.getItem(key) ?? "";
  } catch {
    // post what could be read
  }
  body["ls.from"] = ownWindow ? "window" : "browser";
  return body;
}

/** A timer restarted by every change; when it runs out it posts once. */
export class Debounce {
  private timer: ReturnType<typeof setTimeout> | undefined;
  constructor(private readonly delayMs: number, private readonly run: () => void) {}

  schedule(): void {
    this.drop();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.run();
    }, this.delayMs);
  }

  drop(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}

const mirror = new Debounce(1500, () => {
  apiCall("prefs", snapshot(localStore(), inWindow)).catch(() => {});
});

/** Schedules the post of every setting to the program 1.5 s from now (after a direct store). */
export function mirrorSettings(): void {
  mirror.schedule();
}

/** Drops a pending post (the page is giving way to the own window). */
export function dropMirror(): void {
  mirror.drop();
}
