// The names a build's files go under, and the size of a frame batch.

const unsafe = /[\\/:*?"<>|]+/g;
/** The server cuts file names to this many bytes. */
export const nameBytes = 80;

/** The file base of a design name: unsafe runs as "-", trimmed, "Ribbon design" when empty. */
export function fileBase(name: string): string {
  return name.replace(unsafe, "-").trim() || "Ribbon design";
}

/** base + suffix, the base cut at whole UTF-8 characters so the two fit the server's byte limit. */
export function fileName(base: string, suffix: string): string {
  const enc = new TextEncoder();
  let room = nameBytes - enc.encode(suffix).length;
  let out = "";
  for (const ch of base) {
    room -= enc.encode(ch).length;
    if (room < 0) break;
    out += ch;
  }
  return out + suffix;
}

/** Frames in one batch of w × h RGBA frames: at most 250 and 48,000,000 bytes. */
export function batchFrames(w: number, h: number): number {
  return Math.max(1, Math.min(250, Math.floor(48_000_000 / (w * h * 4))));
}
