// The kinds of layer by their "type".

import { image } from "./image";
import type { LayerKind } from "./kind";
import { paint } from "./paint";
import { shape } from "./shape";
import { text } from "./text";
import { video } from "./video";

export const kinds: Record<string, LayerKind> = { text, image, video, shape, paint };
