// When the preview asks the program again: after a pause in the changes, never twice for the
// same request, and never two at a time (a change during a request runs one more afterwards).

export interface Timers {
  set(fn: () => void, ms: number): unknown;
  clear(id: unknown): void;
}

const realTimers: Timers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (id) => clearTimeout(id as ReturnType<typeof setTimeout>),
};

export class PreviewQueue {
  private last = "";
  private busy = false;
  private again = false;
  private timer: unknown = null;

  /**
   * build returns the request's JSON text, or null when there is nothing to preview; send makes
   * the request and throws when it failed, which forgets it so the same request may be sent again.
   */
  constructor(
    private readonly build: () => string | null,
    private readonly send: (text: string) => Promise<void>,
    private readonly timers: Timers = realTimers,
  ) {}

  /** Asks for a refresh ms after the last ask. */
  ask(ms = 450): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = this.timers.set(() => {
      this.timer = null;
      void this.refresh();
    }, ms);
  }

  async refresh(): Promise<void> {
    const text = this.build();
    if (text === null) {
      // A request under way would show a picture that no longer applies: look again after it.
      this.last = "";
      if (this.busy) this.again = true;
      return;
    }
    if (text === this.last) return;
    if (this.busy) {
      this.again = true;
      return;
    }
    this.busy = true;
    this.last = text;
    try {
      await this.send(text);
    } catch {
      this.last = "";
    } finally {
      this.busy = false;
    }
    if (this.again) {
      this.again = false;
      await this.refresh();
    }
  }
}
