// Background colour and scroll detection of one source from a single decode.
#pragma once

#include <string>

#include "core/result.h"
#include "media/probe.h"
#include "media/scroll.h"

namespace media {

struct bgScroll {
  core::Result<std::string> background;  // as DetectBackground answers
  core::Result<ScrollInfo> scroll;       // as DetectScroll answers
};

// Returns what DetectBackground and DetectScroll return for v, from one ffmpeg that
// decodes the source once and feeds both thumbnail outputs.
bgScroll DetectBackgroundAndScroll(const std::string& ffmpeg, const VideoInfo& v);

}  // namespace media
