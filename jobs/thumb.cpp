#include "jobs/thumb.h"

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "app/paths.h"
#include "core/proc.h"
#include "media/probe.h"

namespace jobs {

std::optional<std::string> thumbPNG(const std::string& ffmpeg, const std::string& path, std::string at,
                                    std::chrono::milliseconds limit) {
  // Only a file on disk reaches ffmpeg, never a device, protocol or pipe.
  if (!app::requestFile(path)) return std::nullopt;
  // g++ 12 at -O2 reports a -Wrestrict overlap inside std::string's assign here that
  // cannot happen (a literal is never inside the string it is assigned to).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  if (at.empty()) at = "0";
#pragma GCC diagnostic pop

  std::stop_source kill;
  std::jthread timer([&kill, limit](std::stop_token done) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, done, limit, [] { return false; });
    if (!done.stop_requested()) kill.request_stop();
  });
  auto r = core::proc::run(
      {{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-ss", at, "-i", media::ffmpegInput(path), "-frames:v", "1",
        "-vf", "scale=-2:'min(160,ih)'", "-f", "image2pipe", "-c:v", "png", "pipe:1"}},
      {}, kill.get_token());
  timer.request_stop();
  if (!r || !r->ok() || r->out.empty()) return std::nullopt;
  return std::move(r->out);
}

}  // namespace jobs
