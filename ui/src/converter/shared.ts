// What the page's other sections use of the Converter: the options, the job poll, card 5, the
// shared file types and stripped box, and the loaded source.

import { optionsFrom, type Options } from "./options";
import { conv } from "./settings";
import { source } from "./source";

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
