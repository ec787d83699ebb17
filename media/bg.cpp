/*
 * Finds a clip's border colour by letting ffmpeg shrink its frames to small planar YUV pictures
 * and counting the colours along their edges. Each frame read from the pipe feeds two histograms,
 * one of exact colours and one of coarse bins. The answer is the leading exact colour inside the
 * leading bin, so near-equal shades pool their votes before one is picked.
 */
#include "media/bg.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/proc.h"

namespace media {

namespace {

uint32_t coarseBin(uint32_t exact) {
  uint32_t y = exact >> 16, u = exact >> 8 & 0xff, v = exact & 0xff;
  // Each channel is cut to 64 levels and packed as a base-64 digit: Y 100, U 128, V 128 gives 25 ×
  // 4096 + 32 × 64 + 32 = 104480.
  return (y / 4) * 4096 + (u / 4) * 64 + v / 4;
}

int clampByte(double x) { return static_cast<int>(std::clamp(std::round(x), 0.0, 255.0)); }

}  // namespace

std::array<int, 3> yuv601ToRGB(int y, int u, int v) {
  double l = 1.164383 * (y - 16);
  return {clampByte(l + 1.596027 * (v - 128)), clampByte(l - 0.391762 * (u - 128) - 0.812968 * (v - 128)),
          clampByte(l + 2.017232 * (u - 128))};
}

void borderCounts::add(std::span<const uint8_t> frame) {
  const size_t plane = size_t{kBgW} * kBgH;
  auto sample = [&](int x, int y) {
    size_t i = size_t(y) * kBgW + x;
    uint32_t c = uint32_t(frame[i]) << 16 | uint32_t(frame[plane + i]) << 8 | frame[2 * plane + i];
    ++exact_[c];
    ++coarse_[coarseBin(c)];
  };
  // The sides give 4 × 48 = 192 samples and the two rows below 2 × 192 = 384. The eight pixels
  // where they meet count twice.
  for (int y = 0; y < kBgH; ++y)
    for (int x : {0, 1, kBgW - 2, kBgW - 1}) sample(x, y);
  for (int x = 0; x < kBgW; ++x) {
    sample(x, 0);
    sample(x, kBgH - 1);
  }
}

std::string borderCounts::colour() const {
  // Maps iterate in ascending key order, so a strict > keeps the lowest of ties.
  uint32_t bin = 0;
  int binN = 0;
  for (auto [k, n] : coarse_)
    if (n > binN) bin = k, binN = n;
  uint32_t best = 0;
  int bestN = 0;
  for (auto [k, n] : exact_)
    if (coarseBin(k) == bin && n > bestN) best = k, bestN = n;
  auto [r, g, b] = yuv601ToRGB(best >> 16, best >> 8 & 0xff, best & 0xff);
  return fmt::format("#{:02X}{:02X}{:02X}", r, g, b);
}

void borderCounts::read(int fd) {
  std::vector<uint8_t> frame(kBgFrameBytes);
  while (core::proc::readFull(fd, frame.data(), frame.size()) == frame.size()) add(frame);
}

core::Result<std::string> borderCounts::detected() const {
  if (empty()) return core::fail("could not read frames");
  return colour();
}

std::vector<std::string> bgOutputArgs() {
  // Nearest-neighbour scaling copies pixels instead of averaging them, so border and picture don't
  // blend into new colours. Matrix and range must match yuv601ToRGB.
  return {"-t",
          "120",
          "-vf",
          fmt::format("fps=2,scale={}:{}:flags=neighbor+accurate_rnd+full_chroma_int+full_chroma_inp:"
                      "out_color_matrix=bt601:out_range=tv,format=yuv444p",
                      kBgW, kBgH),
          "-frames:v",
          "60",
          "-f",
          "rawvideo"};
}

core::Result<std::string> DetectBackground(const std::string& ffmpeg, const VideoInfo& v) {
  std::vector<std::string> argv{ffmpeg, "-hide_banner", "-nostdin", "-v", "error", "-i", ffmpegInput(v.Path)};
  const auto out = bgOutputArgs();
  argv.insert(argv.end(), out.begin(), out.end());
  argv.push_back("pipe:1");
  borderCounts counts;
  // The exit status is not looked at: whatever frames came are counted.
  auto r = core::proc::run({argv}, {.reader = [&](int fd) { counts.read(fd); }, .onStderr = [](std::string_view) {}});
  if (!r) return std::unexpected(r.error());
  return counts.detected();
}

}  // namespace media
