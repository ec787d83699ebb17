// The players: one muted video element per clip file in use, laid from the top left corner.
// Plays, cues, black and cross-fades follow the sender's rules; what goes on and off the air
// is reported through the given function.

import {
  cuesOf, fadeMs, firstReady, loopOf, mediaOf, noteText, type OnAir, outputSize, placement,
  readyLoopCount, type View, wantedMedia,
} from "./rules";

/** A report's own part: what went on air, or what left it. */
export type Report =
  | { now: { kind: string; id?: string; index?: number; duration?: number } }
  | { ended: { id: string; seconds: number; cut: boolean } };

interface Current extends OnAir {
  el: HTMLVideoElement;
  start: number; // performance.now() when it went on air
  ended: boolean;
}

// A play that shows no first frame still counts as started after this long.
const firstFrameMs = 400;

function firstFrame(el: HTMLVideoElement): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, firstFrameMs);
    const done = () => {
      clearTimeout(timer);
      resolve();
    };
    // Not every engine has the frame callback; "playing" stands in for it there.
    const frames = el as Partial<Pick<HTMLVideoElement, "requestVideoFrameCallback">>;
    if (frames.requestVideoFrameCallback) el.requestVideoFrameCallback(done);
    else el.addEventListener("playing", done, { once: true });
  });
}

export class Player {
  view: View | null = null;
  mode: "loop" | "cue" | "black" = "black";
  loopAt = 0;
  private current: Current | null = null;
  private token = 0;
  private pending: HTMLVideoElement | null = null; // the newest play's, waiting for its first frame
  private readonly videos = new Map<string, HTMLVideoElement>();
  private readonly fading = new Set<HTMLVideoElement>();

  constructor(private readonly report: (r: Report) => void, private readonly browser: boolean,
    private readonly note: HTMLElement) {}

  onAir(): OnAir | null {
    return this.current && { id: this.current.id, kind: this.current.kind, index: this.current.index };
  }

  private fade(): number {
    return fadeMs(this.view?.show.output?.fade);
  }

  private video(addr: string): HTMLVideoElement {
    let el = this.videos.get(addr);
    if (el) return el;
    el = document.createElement("video");
    el.muted = true;
    el.setAttribute("muted", "");
    el.playsInline = true;
    el.preload = "auto";
    el.disablePictureInPicture = true;
    el.src = addr;
    el.addEventListener("ended", () => this.ended(el));
    document.body.appendChild(el);
    this.videos.set(addr, el);
    this.place(el);
    return el;
  }

  /** Sizes every video to the output and scales it into the window; refreshes the note. */
  placeAll(): void {
    for (const el of this.videos.values()) this.place(el);
  }

  private place(el: HTMLVideoElement): void {
    const { w, h } = outputSize(this.view);
    const p = placement(w, h, innerWidth, innerHeight, devicePixelRatio);
    el.style.width = `${w}px`;
    el.style.height = `${h}px`;
    el.style.transform = `scale(${p.scale})`;
    const text = noteText(this.browser, !!this.view?.output?.windowed, p.fits, w, h, p.win.w, p.win.h);
    this.note.textContent = text;
    this.note.hidden = text === "";
  }

  /** Keeps the wanted players made and drops the rest. */
  sync(): void {
    if (!this.view) return;
    const wanted = wantedMedia(this.view, this.onAir(), this.loopAt);
    for (const addr of wanted) this.video(addr);
    for (const [addr, el] of this.videos) {
      if (wanted.has(addr) || el === this.current?.el || el === this.pending || this.fading.has(el)) continue;
      el.pause();
      el.removeAttribute("src");
      el.load();
      el.remove();
      this.videos.delete(addr);
    }
    if (this.current?.kind === "loop") this.current.el.loop = readyLoopCount(this.view) === 1;
  }

  /** Carries out the desk's command. */
  command(cmd: View["cmd"]): void {
    if (!this.view) return;
    if (cmd.kind === "cue") {
      const clip = cuesOf(this.view).find((c) => c.id === cmd.id) ?? loopOf(this.view).find((c) => c.id === cmd.id);
      if (!clip || !mediaOf(this.view, clip.id)) return;
      this.mode = "cue";
      void this.play(clip.id, "cue", 0, clip.mode === "hold");
    } else if (cmd.kind === "loop") {
      this.startLoop(cmd.index ?? 0);
    } else {
      this.mode = "black";
      this.black();
    }
  }

  /** Plays the first ready loop item from index i on, or goes black when none is ready. */
  startLoop(i: number): void {
    this.mode = "loop";
    const v = this.view;
    const j = v ? firstReady(v, i) : -1;
    if (!v || j < 0) return this.black();
    void this.play(loopOf(v)[j].id, "loop", j, readyLoopCount(v) === 1);
  }

  private async play(id: string, kind: "loop" | "cue", index: number, repeat: boolean): Promise<void> {
    const addr = this.view ? mediaOf(this.view, id) : "";
    if (!addr) return;
    const el = this.video(addr);
    const token = ++this.token;
    el.loop = repeat;
    const prev = this.current;
    if (prev && prev.el === el) {
      // The same clip again: it restarts where it is, without a fade.
      el.currentTime = 0;
      el.play().catch((err) => console.log("the video didn't start:", err));
      this.retire(prev, false);
      this.current = { id, kind, index, el, start: performance.now(), ended: false };
      this.reportNow();
      return;
    }
    el.currentTime = 0;
    el.play().catch((err) => console.log("the video didn't start:", err));
    this.pending = el;
    await firstFrame(el);
    if (token !== this.token) {
      // Overtaken; a newer play may be starting this same element.
      if (el !== this.current?.el && el !== this.pending) el.pause();
      return;
    }
    this.pending = null;
    const fade = this.fade();
    el.style.transition = fade ? `opacity ${fade}ms linear` : "none";
    el.style.zIndex = "2";
    el.classList.add("on");
    const before = this.current;
    if (before) before.el.style.zIndex = "1";
    this.current = { id, kind, index, el, start: performance.now(), ended: false };
    if (kind === "loop") this.loopAt = index + 1;
    if (before) this.retire(before, before.ended);
    this.reportNow();
    this.sync();
  }

  private reportNow(): void {
    const c = this.current;
    if (!c) return;
    const duration = Number.isFinite(c.el.duration) ? c.el.duration : 0;
    this.report({ now: { kind: c.kind, id: c.id, index: c.index, duration } });
  }

  /** Reports the clip as off the air and fades its element out unless it stays on air. */
  private retire(clip: Current, endedByItself: boolean): void {
    this.report({ ended: { id: clip.id, seconds: (performance.now() - clip.start) / 1000, cut: !endedByItself } });
    const el = clip.el;
    if (el === this.current?.el) return;
    const fade = this.fade();
    this.fading.add(el);
    el.style.transition = fade ? `opacity ${fade}ms linear` : "none";
    el.classList.remove("on");
    setTimeout(() => {
      this.fading.delete(el);
      // A newer play may have taken the element back meanwhile, on air or waiting for its first frame.
      if (el !== this.current?.el && el !== this.pending) {
        el.pause();
        el.currentTime = 0;
        el.style.zIndex = "";
      }
      this.sync();
    }, fade + 50);
  }

  /** Takes whatever is on air off to the black page. */
  black(): void {
    this.token++;
    this.pending = null;
    const prev = this.current;
    this.current = null;
    // A clip that played to its end is not reported cut because black follows it.
    if (prev) this.retire(prev, prev.ended);
    this.report({ now: { kind: "black" } });
  }

  private ended(el: HTMLVideoElement): void {
    const c = this.current;
    if (!c || c.el !== el) return;
    c.ended = true;
    this.startLoop(c.kind === "loop" ? c.index + 1 : this.loopAt);
  }

  /** Stops and removes every player for good. */
  stopAll(): void {
    this.token++;
    this.current = null;
    for (const el of this.videos.values()) {
      el.pause();
      el.removeAttribute("src");
      el.load();
      el.remove();
    }
    this.videos.clear();
  }
}
