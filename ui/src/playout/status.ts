// The desk's texts of the state: what is on air, the screen output, its warnings and the
// sender's lines. Lines are lists of parts so that names stay text when they are drawn.

import { plural } from "../text";
import type { PlayDisplay, PlayShow, PlayView, SendInfo } from "../routes";

export type Part = string | { bold: string } | { link: string; href: string };
export type Line = Part[];

/** Returns the canvas rate in use: 0 stands for 50. */
export function canvasRate(show: PlayShow): number {
  return show.output.fps > 0 ? show.output.fps : 50;
}

/** Returns whether anything can be on air: the screen output is open, or NDI or Syphon sends. */
export function canAir(view: PlayView): boolean {
  return view.output.open || view.send.ndi.on || view.send.syphon.on;
}

function num(n: number): string {
  return String(Math.round(n * 100) / 100);
}

function size(w: number, h: number): string {
  return `${w} × ${h}`;
}

/** Returns the now box's label and name. */
export function nowBox(view: PlayView): { label: string; name: string } {
  if (!canAir(view)) return { label: "Output closed", name: "Nothing" };
  const now = view.now;
  if (now.kind === "black") return { label: "Output open · black", name: "Blackout" };
  const clip = [...view.show.loop, ...view.show.cues].find((c) => c.id === now.id);
  const label = now.kind === "cue" ? "On air · cue" : `On air · loop item ${now.index + 1} of ${view.show.loop.length}`;
  return { label, name: clip?.name || "…" };
}

/** Returns the refresh warning when the screen's rate R is neither the canvas rate F nor 2F. */
export function refreshWarning(hz: number, fps: number): string {
  if (!(hz > 0) || Math.abs(hz - fps) <= 1.5 || Math.abs(hz - 2 * fps) <= 3) return "";
  return `The output screen refreshes at ${num(hz)} Hz but the clips are ${num(fps)} fps, so anything moving judders. ` +
    `Set that screen to ${num(fps)} Hz (Windows: Display settings › Advanced display; Mac: System Settings › Displays › Refresh rate).`;
}

/** Returns the size warning when a full-screen output reports another size than the canvas. */
export function sizeWarning(view: PlayView): string {
  const out = view.output;
  const { w, h } = view.show.output;
  if (!out.open || out.windowed || !out.w || !out.h || (out.w === w && out.h === h)) return "";
  return `The output screen is ${size(out.w, out.h)} px but the output is set to ${size(w, h)}: the picture sits in the top left ` +
    `at its own size. Set the screen to ${size(w, h)}, or the output to the screen’s size.`;
}

/** Returns the screen output's status line. */
export function outputLine(view: PlayView, native: boolean): string {
  const out = view.output;
  if (!out.open) {
    return native ? "The output is closed."
      : "The output is closed. It opens in a browser window, which you drag onto the output screen and make full screen.";
  }
  let line = `● Output open ${out.display ? `on ${out.display}` : "in a browser window"}`;
  if (out.w && out.h) line += ` · ${size(out.w, out.h)} px`;
  if (out.hz) line += ` · ${num(out.hz)} Hz`;
  return line;
}

/** Returns the warnings about the chosen display, shown while the output is closed. */
export function displayWarnings(d: PlayDisplay | undefined, show: PlayShow, mac: boolean): string[] {
  if (!d) return [];
  const out: string[] = [];
  if (!mac && d.scale && Math.abs(d.scale - 1) > 0.01) {
    out.push(`${d.name} has Windows display scaling at ${Math.round(d.scale * 100)}%: set it to 100% in Display settings so the picture is pixel for pixel.`);
  }
  const { w, h } = show.output;
  if (d.w !== w || d.h !== h) out.push(`${d.name} is ${size(d.w, d.h)} and the output is set to ${size(w, h)}.`);
  return out;
}

/** Returns the line below the layout map: the layout check's message, or what plays where. */
export function mapNote(view: PlayView, show: PlayShow): string {
  if (view.layout) return view.layout;
  const on = show.ribbons.filter((r) => !r.off).length;
  return `Black lines on the output stay black. ${plural(on, "ribbon")} on a ${size(show.output.w, show.output.h)} output.`;
}

/** Returns whether the sender struggles: below 95 % of the rate, or more than 5 late frames a minute. */
export function struggling(fps: number, late: number, rate: number): boolean {
  return fps < 0.95 * rate || late > 5;
}

/** Returns the sender's lines: NDI, Syphon, the achieved rate and the last error. */
export function sendLines(send: SendInfo, rate: number): Line[] {
  const lines: Line[] = [];
  if (send.ndi.on) {
    lines.push(["● Sending over NDI®", " as ", { bold: send.ndi.name ?? "" }, " · ",
      send.ndi.watching > 0 ? `${send.ndi.watching} watching` : "nobody watching yet"]);
  } else if (!send.ndiOK) {
    lines.push(["NDI® needs the free NDI Runtime: ", { link: "download it from NDI", href: send.ndiURL },
      ", install it, then tick the network."]);
  }
  if (send.syphon.on) {
    lines.push(["● Sending to Syphon", ...(send.syphon.name ? [" as ", { bold: send.syphon.name }] : []), " · ",
      send.syphon.watching > 0 ? "an app is watching" : "no app watching yet"]);
  }
  if ((send.ndi.on || send.syphon.on) && send.fps) {
    const late = send.late ?? 0;
    let line = `${send.fps.toFixed(1)} frames a second`;
    if (late) line += ` · ${late} late in the last minute`;
    if (struggling(send.fps, late, rate)) {
      line += ": this computer is struggling to keep up. Close other apps, or turn off what isn’t needed (the output screen, NDI or Syphon).";
    }
    lines.push([line]);
  }
  if (send.lastError) lines.push([send.lastError]);
  return lines;
}
