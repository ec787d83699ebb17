// Which road a build takes: one picture the server makes a clip of, or frames streamed.

import { isAnimated } from "./controls";
import type { DesignDoc } from "./types";

/** The longest clip the picture road takes, and its most passes per second of clip. */
const pictureRoad = { length: 300, movesPerSecond: 2 };

/** Whether the design streams: it moves by itself, or it scrolls longer or faster than the picture road takes. */
export function streams(doc: DesignDoc): boolean {
  if (isAnimated(doc)) return true;
  return doc.mode === "scrolling" && (doc.loop > pictureRoad.length || doc.moves > pictureRoad.movesPerSecond * doc.loop);
}
