// The phone previews of approval links: each ribbon scaled down and, when still wider
// than 1920 pixels, cut into rows stacked on top of each other, encoded as a small
// silent H.264 file of at most 20 MiB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/ffmpeg.h"
#include "media/probe.h"

namespace online {

// How one source is folded, in pixels; all even except Rows.
struct approvalLayout {
  int64_t VW = 2;    // width of the whole ribbon after scaling
  int64_t RH = 2;    // height of one row
  int64_t RowW = 2;  // width of one row: VW, at most 1920
  int64_t Rows = 1;  // VW / RowW rounded up
  bool operator==(const approvalLayout&) const = default;
};

inline constexpr int64_t kApprovalMaxBytes = 20971520;  // 20 MiB
inline constexpr double kApprovalMaxSeconds = 90;

approvalLayout layoutApproval(int64_t w, int64_t h);

// The filter graph: reads "[0:v]", ends in "[v]".
std::string approvalFilter(const approvalLayout& l);

// One encode try: its rate factor and peak rate in kbit/s.
struct approvalTry {
  int crf;
  double peakKbit;
};
inline constexpr approvalTry kApprovalTries[] = {{24, 3000}, {30, 1500}};

// The ffmpeg arguments of one try for source v lasting duration seconds.
std::vector<std::string> approvalArgs(const media::VideoInfo& v, const approvalLayout& l, double duration,
                                      const approvalTry& t, const std::string& output);

struct approvalPreview {
  std::filesystem::path path;
  approvalLayout layout;
};

// Makes "approval-<item>.mp4" in dir from the probed source v; progress takes 0 to 1.
core::Result<approvalPreview> approvalVideo(std::stop_token stop, const std::string& ffmpeg, const media::VideoInfo& v,
                                            const std::filesystem::path& dir, int item,
                                            const media::ProgressFunc& progress);

}  // namespace online
