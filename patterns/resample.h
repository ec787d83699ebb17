// Scaling RGBA pictures with a Catmull-Rom kernel.
#pragma once

#include "patterns/draw.h"

namespace patterns {

// Returns src scaled to w × h (both at least 1). Colours are filtered premultiplied by
// their alpha so transparent pixels lend no colour to edges, and when shrinking the
// kernel is widened by the scale so every source pixel counts (no aliasing).
image scaleCatmullRom(const image& src, int w, int h);

}  // namespace patterns
