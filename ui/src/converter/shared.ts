// What the page's other sections use of the Converter: the options, the job poll, card 5, the
// shared file types and stripped box, and the loaded source.

import { byId, scrollIntoViewClear } from "../dom";
import { lengthSetting, optionsFrom, type Options } from "./options";
import { conv, storeSettings } from "./settings";
import { loadSource, source, type ProbeAnswer } from "./source";

export type { Options } from "./options";
export type { ProbeAnswer } from "./source";
export { followJob, onJobEnded, onJobStarted } from "./jobpoll";
export { showYourFiles } from "./yourfiles";
export { fileTypes, onFileTypesChange, setFileTypes, setStripped, stripStartValue, strippedOn } from "./settings";
export { jobContent, loadSource } from "./source";

/** Returns the conversion options as the Converter's controls and the loaded source set them. */
export function buildOptions(): Options {
  return optionsFrom(conv, source);
}

/** How another section's clip is taken: its content, its facts, and the clip length it runs. */
export interface MadeClip {
  content: "scrolling" | "static";
  facts: string[];
  /** When set and the length setting differs, the converter keeps the clip's own length. */
  length?: number;
}

/** Takes a clip another section made as the source, as that section describes it, and shows it. */
export function loadMadeClip(answer: ProbeAnswer, clip: MadeClip): void {
  if (clip.length !== undefined && lengthSetting(conv) !== clip.length) {
    conv.lenChoice = "0";
    storeSettings();
  }
  loadSource(answer, (s) => {
    s.contentChoice = clip.content;
    s.current!.madeFacts = clip.facts;
  });
  scrollIntoViewClear(byId("videoCard"));
}
