// Smart-extend output: one frame rendered from a plan, and the whole encode with a
// decoding ffmpeg read frame by frame and an encoding ffmpeg fed with the results.
#pragma once

#include <cstdint>

#include "media/smart.h"

namespace media {

// Overwrites out (OutW × H × 3 bytes) with the plan applied to src (SrcW × H × 3
// bytes), choosing a per-scene plan's scene by the source time t in seconds.
void renderSmartFrame(const SmartPlan& plan, const uint8_t* src, uint8_t* out, double t);

}  // namespace media
