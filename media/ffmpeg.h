// Running one ffmpeg command: optional raw input fed on stdin, "-progress pipe:1"
// turned into fractions, stderr into "ff" log lines, failures into short messages.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/result.h"

namespace media {

// Receives the fraction of the work done, 0 to 1.
using ProgressFunc = std::function<void(double)>;

// The standard input of a fed ffmpeg.
class ByteWriter {
 public:
  explicit ByteWriter(int fd) : fd_(fd) {}
  // Writes all n bytes; fails once ffmpeg has ended or been killed, and from then on.
  core::Result<> Write(const void* p, size_t n);
  core::Result<> Write(std::string_view p) { return Write(p.data(), p.size()); }

 private:
  int fd_;
};

// Writes raw input into ffmpeg; must return when a write fails. Its error is not looked at.
using FeedFunc = std::function<core::Result<>(ByteWriter&)>;

// Reads ffmpeg's "-progress" lines (key=value, each block ended by "progress=..."):
// reports out_time as a fraction of the expected duration and logs at most one
// progress line every 2 seconds, plus the one for "progress=end".
class progressReader {
 public:
  progressReader(double duration, ProgressFunc progress, std::function<void(const std::string&)> log,
                 core::Clock& clock = core::systemClock());
  void line(std::string_view line);

 private:
  double duration_;
  ProgressFunc progress_;
  std::function<void(const std::string&)> log_;
  core::Clock& clock_;
  std::chrono::nanoseconds lastLog_;
  std::map<std::string, std::string, std::less<>> values_;
};

// Runs ffmpeg with args (passed unchanged), killed when stop fires. feed may be
// empty. At duration <= 0 no fractions are reported; the runner never reports 1
// itself. Returns "cancelled" when a stopped run failed, else "ffmpeg failed: " and
// the last six lines of ffmpeg's error output.
// progress is called from the runner's reader thread while the caller waits here.
core::Result<> runFFmpegFeed(std::stop_token stop, const std::string& ffmpeg, const std::vector<std::string>& args,
                             const ProgressFunc& progress, const FeedFunc& feed, double duration);

}  // namespace media
