// Hands the Converter's settings and source to the screen picker's record, so its tags, layouts
// and spec lines follow, and tells it to redraw.

import { job, jobChanged } from "../picker/job";
import { lengthSetting, optionsFrom } from "./options";
import { conv, stripStartValue } from "./settings";
import { source } from "./source";
import { specLines } from "./venuechecks";

let thumb: HTMLImageElement | null = null;

/** Sets the loaded video's thumbnail for the layout drawings (null while none has loaded). */
export function setThumb(img: HTMLImageElement | null): void {
  thumb = img;
}

/** Returns what the spec checks read of the loaded video. */
export function sourceFacts() {
  const v = source.current?.info;
  return v ? { fps: v.fps, height: v.height, duration: v.duration } : null;
}

/** Fills the picker's record from the settings and the source, then lets the picker redraw. */
export function syncJob(): void {
  const o = optionsFrom(conv, source);
  const v = source.current?.info;
  job.video = v ? { width: v.width, height: v.height, fps: v.fps } : null;
  job.content = o.content;
  job.namesCrawl = o.crawl;
  job.fps = conv.fps === "screen" ? "venue" : conv.fps === "0" ? "" : conv.fps;
  job.len = conv.lenChoice === "screen" ? "venue" : conv.lenChoice === "0" ? "own" : String(lengthSetting(conv));
  job.format = o.format;
  job.tc = o.timecode === "all" ? "every" : o.timecode === "off" ? "off" : "screen";
  job.fit = o.fit;
  job.fileNames = o.fileNames;
  job.stripped = conv.stripped;
  job.stripStart = stripStartValue();
  job.background = o.background;
  job.thumb = thumb;
  job.specLines = (s) => specLines(s, job, sourceFacts());
  jobChanged();
}
