// Pictures decoded once per "src" and kept; whoever draws is told when one arrives.

const decoded = new Map<string, HTMLImageElement | null>();
let onReady: () => void = () => {};

/** Sets what happens when a picture finishes decoding (the design is drawn again). */
export function onPictureReady(fn: () => void): void {
  onReady = fn;
}

/** Returns the decoded picture of a data URL, or null while it decodes or when it can't be. */
export function pictureOf(src: string): HTMLImageElement | null {
  if (!src) return null;
  const known = decoded.get(src);
  if (known !== undefined) return known?.complete && known.naturalWidth > 0 ? known : null;
  const img = new Image();
  decoded.set(src, img);
  img.onload = () => onReady();
  img.onerror = () => decoded.set(src, null);
  img.src = src;
  return null;
}
