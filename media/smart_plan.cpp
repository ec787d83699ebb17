// The analysis decode of smart extend.
#include "media/smart_plan.h"

#include <fmt/format.h>

#include "core/proc.h"
#include "media/scenes.h"

namespace media {

namespace {

constexpr int kAnalysisFrames = 120;  // 30 s at 4 frames a second

}  // namespace

core::Result<> smartFits(int64_t srcW, int64_t outW, int64_t h) {
  const int64_t limit = kSmartMemory / 3;  // pixels
  if (srcW < 1 || outW < 1 || h < 1) return core::fail("output is too small to rearrange this video");
  // Divides the limit instead of multiplying the sizes, so large values can't overflow; the check
  // above has already ruled out a zero h. For h = 200 the source may have 536870912 / 120 / 200 =
  // 22369 columns.
  if (srcW > limit / kAnalysisFrames / h || outW > limit / h)
    return core::failf("this video is too large to extend smartly at {} × {}", outW, h);
  return {};
}

core::Result<SmartPlan> PlanSmart(const std::string& ffmpeg, const VideoInfo& v, const screens::Size& s) {
  const int64_t tw = TileWidth(v, s.H);
  if (auto ok = smartFits(tw, s.W, s.H); !ok) return std::unexpected(ok.error());
  const size_t frameBytes = static_cast<size_t>(tw * s.H * 3);
  std::vector<Frame> frames;
  auto run =
      core::proc::run({{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-i", ffmpegInput(v.Path), "-t", "60", "-vf",
                        fmt::format("fps={},scale={}:{}:flags=bicubic+{},format=rgb24", 4, tw, s.H,
                                    "accurate_rnd+full_chroma_int+full_chroma_inp"),
                        "-f", "rawvideo", "pipe:1"}},
                      {.reader =
                           [&](int fd) {
                             // Raw RGB frames arrive back to back with no headers, so frameBytes
                             // alone tells where one ends. A short read means that the stream is
                             // over, and the incomplete frame is dropped. Reading stops at 120
                             // frames, the number smartFits allowed memory for.
                             while (frames.size() < kAnalysisFrames) {
                               Frame f(frameBytes);
                               if (core::proc::readFull(fd, f.data(), f.size()) != f.size()) break;
                               frames.push_back(std::move(f));
                             }
                           },
                       .onStderr = [](std::string_view) {}});
  if (!run) return std::unexpected(run.error());
  // Input that ffmpeg starts on but can't decode ends here, with not one whole frame read.
  if (frames.empty()) return core::fail("couldn't read the video");
  return planScenes(ffmpeg, v, frames, static_cast<int>(tw), static_cast<int>(s.H), static_cast<int>(s.W));
}

}  // namespace media
