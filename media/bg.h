// Background colour of a source: the commonest colour of its frames' borders.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/probe.h"

namespace media {

// Frames for background detection: 192 × 48 planar YUV 4:4:4, BT.601 limited range.
inline constexpr int kBgW = 192, kBgH = 48;
inline constexpr size_t kBgFrameBytes = size_t{kBgW} * kBgH * 3;

// Returns R, G and B (0 … 255) of a BT.601 limited-range colour.
std::array<int, 3> yuv601ToRGB(int y, int u, int v);

// Counts the border samples of background-detection frames.
class borderCounts {
 public:
  // Counts the 576 border samples of one frame of kBgFrameBytes.
  void add(std::span<const uint8_t> frame);
  // Counts every whole frame read from fd until a short read.
  void read(int fd);
  bool empty() const { return exact_.empty(); }
  // Returns the commonest exact colour of the commonest coarse bin as "#RRGGBB";
  // ties go to the lowest bin and the lowest colour.
  std::string colour() const;
  // The same; fails with "could not read frames" when no frame was counted.
  core::Result<std::string> detected() const;

 private:
  std::map<uint32_t, int> exact_, coarse_;
};

// The output options of background detection, before its output: at most 60 frames,
// two a second, of the first 120 seconds.
std::vector<std::string> bgOutputArgs();

// Returns the border colour of the first 120 seconds of v as "#RRGGBB".
core::Result<std::string> DetectBackground(const std::string& ffmpeg, const VideoInfo& v);

}  // namespace media
