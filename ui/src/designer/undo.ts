// The undo history (`undoHistory`): snapshots of the document as JSON, with long data texts
// (pictures, fonts) kept once in a pool and referred to by key.

const maxPast = 150;

interface Snapshot { text: string; keys: string[] }

export class UndoHistory {
  private readonly past: Snapshot[] = [];
  private readonly future: Snapshot[] = [];
  private current: Snapshot | null = null;
  private readonly pool = new Map<string, string>();
  private timer: ReturnType<typeof setTimeout> | undefined;
  /** Set while a snapshot is being put back, so the commits it makes take none. */
  busy = false;

  constructor(private readonly onChange: (canUndo: boolean, canRedo: boolean) => void = () => {}) {}

  private snapshot(doc: unknown): Snapshot {
    const keys = new Set<string>();
    const text = JSON.stringify(doc, (_k, v) => {
      if (typeof v === "string" && v.length > 400 && v.startsWith("data:")) {
        const key = `\u0001${v.length}:${v.slice(-64)}`;
        this.pool.set(key, v);
        keys.add(key);
        return key;
      }
      return v;
    });
    return { text, keys: [...keys] };
  }

  /** The document a snapshot holds, its long texts put back. */
  private restore(s: Snapshot): unknown {
    return JSON.parse(s.text, (_k, v) => (typeof v === "string" && v.startsWith("\u0001") ? this.pool.get(v) ?? "" : v));
  }

  // A long text no snapshot refers to any more can't come back, so the pool lets it go.
  private prune(): void {
    const held = new Set<string>();
    for (const s of [...this.past, ...this.future, ...(this.current ? [this.current] : [])]) for (const k of s.keys) held.add(k);
    for (const key of this.pool.keys()) if (!held.has(key)) this.pool.delete(key);
  }

  private changed(): void {
    this.prune();
    this.onChange(this.past.length > 0, this.future.length > 0);
  }

  /** Takes a snapshot of the document now (not while busy). */
  take(doc: unknown): void {
    this.cancel();
    if (this.busy) return;
    const s = this.snapshot(doc);
    if (this.current && s.text === this.current.text) return;
    if (this.current) this.past.push(this.current);
    if (this.past.length > maxPast) this.past.shift();
    this.current = s;
    this.future.length = 0;
    this.changed();
  }

  /** Takes a snapshot after delayMs, unless another is asked for first. */
  takeLater(doc: () => unknown, delayMs = 400): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.take(doc());
    }, delayMs);
  }

  private cancel(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }

  /**
   * Steps back (or forward with redo) from the document as it is now; returns the document to
   * put back, or null when there is nothing to go to. The caller puts it back and calls settle.
   */
  undo(doc: unknown): unknown | null {
    return this.step(doc, this.past, this.future);
  }

  redo(doc: unknown): unknown | null {
    return this.step(doc, this.future, this.past);
  }

  private step(doc: unknown, from: Snapshot[], to: Snapshot[]): unknown | null {
    this.take(doc);
    const next = from.pop();
    if (!next || !this.current) return null;
    to.push(this.current);
    this.current = next;
    this.busy = true;
    this.changed();
    return this.restore(next);
  }

  /** Ends a step: the document as put back (normalised) becomes the current snapshot. */
  settle(doc: unknown): void {
    this.current = this.snapshot(doc);
    this.busy = false;
    this.changed();
  }

  /** How many long texts the pool keeps. */
  get pooled(): number {
    return this.pool.size;
  }

  /** The snapshot texts held, oldest first, for looking at their size. */
  get texts(): string[] {
    return [...this.past, ...(this.current ? [this.current] : []), ...this.future].map((s) => s.text);
  }
}
