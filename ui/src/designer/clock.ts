// The preview clock (`designClock`): the moment shown, playing or paused.

export const designFps = 50;

export class DesignClock {
  playing = true;
  private startTime: number;
  private startPos = 0;
  private paused = 0;

  constructor(now: number) {
    this.startTime = now;
  }

  /** The moment shown at now (ms) in a clip of loop seconds. */
  moment(now: number, loop: number): number {
    if (!this.playing) return Math.min(this.paused, loop);
    const t = ((now - this.startTime) / 1000 + this.startPos) % loop;
    return t < 0 ? t + loop : t;
  }

  /** The moment a paused clock keeps (an animated preview sets it every frame). */
  get pausedAt(): number {
    return this.paused;
  }

  set pausedAt(t: number) {
    this.paused = t;
  }

  pause(now: number, loop: number): void {
    this.paused = this.moment(now, loop);
    this.playing = false;
  }

  play(now: number): void {
    this.startTime = now;
    this.startPos = this.paused;
    this.playing = true;
  }

  /** Pauses at t (the scrub slider). */
  scrub(t: number): void {
    this.playing = false;
    this.paused = t;
  }

  /** Plays from a little before t, so what starts there is seen. */
  playNear(now: number, t: number, loop: number): void {
    this.paused = Math.max(0, Math.min(loop - 0.01, t - 0.3));
    this.play(now);
  }
}

/** The frame of a clip that moment t shows. */
export function previewFrame(t: number, loop: number): number {
  return Math.floor(t * designFps + 1e-6) % Math.round(loop * designFps);
}

/** The time text of the time bar. */
export function timeText(t: number, loop: number): string {
  return `${t.toFixed(2)} s of ${loop} s`;
}
