// Offscreen pictures: new ones, and a pool of scratch pictures that drawing borrows for the
// rest of the current task.

export type Ctx = CanvasRenderingContext2D;

/** Returns a new picture of the size (at least 1 × 1) and its surface. */
export function newPicture(w: number, h: number, readBack = false): [HTMLCanvasElement, Ctx] {
  const c = document.createElement("canvas");
  c.width = Math.max(1, Math.ceil(w));
  c.height = Math.max(1, Math.ceil(h));
  return [c, c.getContext("2d", { willReadFrequently: readBack })!];
}

const pool: HTMLCanvasElement[] = [];
let lent: HTMLCanvasElement[] = [];

/**
 * Returns a cleared scratch picture at least w × h (a pooled one grows, never shrinks); it goes
 * back to the pool once the current drawing task has finished.
 */
export function scratch(w: number, h: number): [HTMLCanvasElement, Ctx] {
  const c = pool.pop() ?? document.createElement("canvas");
  if (c.width < w || c.height < h) {
    c.width = Math.max(c.width, Math.ceil(w));
    c.height = Math.max(c.height, Math.ceil(h));
  }
  const ctx = c.getContext("2d")!;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
  ctx.clearRect(0, 0, c.width, c.height);
  if (lent.length === 0) queueMicrotask(giveBack);
  lent.push(c);
  return [c, ctx];
}

function giveBack(): void {
  pool.push(...lent);
  lent = [];
}
