// Getting a smart-extend plan for a source: the analysis decode, the process-wide
// cache of plans per file and output size, and the plans for screens with zones.
#pragma once

#include <string>

#include "core/result.h"
#include "media/probe.h"
#include "media/smart.h"
#include "screens/screens.h"

namespace media {

// Frames of one analysis (120 source frames) or one render must fit in this many bytes.
inline constexpr int64_t kSmartMemory = int64_t{3} << 29;  // 1.5 GiB

// Returns an error when 120 analysis frames of srcW × h or one output frame of
// outW × h would pass kSmartMemory.
core::Result<> smartFits(int64_t srcW, int64_t outW, int64_t h);

// Decodes up to 30 s of the source at 4 frames a second and the target's height and
// returns the plan for the target's size. Not cancellable.
core::Result<SmartPlan> PlanSmart(const std::string& ffmpeg, const VideoInfo& v, const screens::Size& s);

}  // namespace media
