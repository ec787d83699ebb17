/*
 * Builds argument pieces for ffmpeg commands. In the raw input head, format, size and rate stand
 * before "-i", because raw frames have no header and ffmpeg must be told how to read them.
 */
#include "media/ffmpeg_args.h"

#include <fmt/format.h>

#include "media/probe.h"

namespace media {

std::vector<std::string> rawFrameInput(std::string_view pixFmt, int64_t w, int64_t h, double fps) {
  return {"-hide_banner",
          "-nostdin",
          "-y",
          "-v",
          "error",
          "-f",
          "rawvideo",
          "-pix_fmt",
          std::string(pixFmt),
          "-s",
          fmt::format("{}x{}", w, h),
          "-r",
          fmtFPS(fps),
          "-i",
          "pipe:0"};
}

std::vector<std::string> bt601Tags() {
  return {"-color_primaries", "smpte170m", "-color_trc", "smpte170m", "-colorspace", "smpte170m", "-color_range", "tv"};
}

}  // namespace media
