// The "Turn, tilt and scale" settings: the linked scales and the summary.

import { tfDefaults } from "./layer";
import type { Transform } from "./types";

/** Sets one scale; with the two linked the other follows. */
export function setScale(tf: Transform, which: "sx" | "sy", v: number): void {
  tf[which] = v;
  if (tf.link) tf[which === "sx" ? "sy" : "sx"] = v;
}

export function tfSummary(tf: Transform | undefined): string {
  if (!tf) return "";
  const parts: string[] = [];
  if (tf.rot) parts.push(`turned ${tf.rot}°`);
  if (tf.tiltX % 180) parts.push(`tipped ${tf.tiltX}°`);
  if (tf.tiltY % 180) parts.push(`turned sideways ${tf.tiltY}°`);
  if (tf.sx !== 100 || tf.sy !== 100) parts.push(tf.sx === tf.sy ? `${tf.sx}%` : `${tf.sx}% × ${tf.sy}%`);
  if (tf.skx || tf.sky) parts.push("skewed");
  if (tf.flipH) parts.push("flipped across");
  if (tf.flipV) parts.push("upside down");
  return parts.join(", ");
}

export function withTf(tf: Transform | undefined): Transform {
  return tf ?? { ...tfDefaults };
}
