// The brand kits the program keeps: read at start and after every change, and the one chosen.

import { apiCall } from "../api";
import { getSetting, setSetting } from "../settings";
import { fontString } from "./fonts";
import { normalizeKit, type BrandKit } from "./kit";
import { registerKeptFonts } from "./keptfonts";

export const kits = { list: [] as BrandKit[], folder: "" };
const listeners: (() => void)[] = [];

/** Runs fn after the kits are read or another kit is chosen. */
export function onKitsChange(fn: () => void): void {
  listeners.push(fn);
}

function changed(): void {
  for (const fn of listeners) fn();
}

/** The chosen kit, or null. */
export function chosenKit(): BrandKit | null {
  const name = getSetting("kit", "");
  return kits.list.find((k) => k.name === name) ?? null;
}

/** Asks the engine for the kit's fonts; resolves when they have loaded or failed. */
export async function requestKitFonts(kit: BrandKit): Promise<void> {
  const fonts = [kit.fonts.head, kit.fonts.body].filter((f) => f !== "");
  await Promise.all(fonts.map((font) => document.fonts.load(fontString({ font, size: 40 })).catch(() => [])));
}

export function chooseKit(name: string): void {
  setSetting("kit", name);
  const kit = chosenKit();
  if (kit) void requestKitFonts(kit);
  changed();
}

/** Reads the kits again; a failure leaves the list as it was. A chosen kit that is gone is unchosen. */
export async function readKits(): Promise<void> {
  try {
    const answer = await apiCall("kits");
    kits.list = (answer.kits ?? []).map(normalizeKit);
    kits.folder = answer.folder ?? "";
  } catch {
    return;
  }
  for (const k of kits.list) registerKeptFonts(k.files);
  if (getSetting("kit", "") && !chosenKit()) setSetting("kit", "");
  changed();
}
