#include "media/bg_scroll.h"

#include "core/proc.h"
#include "media/bg.h"

namespace media {

bgScroll DetectBackgroundAndScroll(const std::string& ffmpeg, const VideoInfo& v) {
  auto frames = scrollFrames::of(v);
  if (!frames) return {DetectBackground(ffmpeg, v), std::unexpected(frames.error())};
  // Two outputs of one input: ffmpeg decodes each frame once and filters it for both.
  std::vector<std::string> argv{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-i", ffmpegInput(v.Path)};
  auto output = [&](const std::vector<std::string>& options, const char* pipe) {
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(pipe);
  };
  output(bgOutputArgs(), "pipe:1");
  output(frames->outputArgs(), "pipe:3");
  borderCounts counts;
  // The exit status is not looked at by either: whatever frames came are judged.
  auto r = core::proc::run({argv}, {.reader = [&](int fd) { counts.read(fd); },
                                    .moreReaders = {[&](int fd) { frames->read(fd); }},
                                    .onStderr = [](std::string_view) {}});
  if (!r) return {std::unexpected(r.error()), std::unexpected(r.error())};
  return {counts.detected(), frames->result()};
}

}  // namespace media
