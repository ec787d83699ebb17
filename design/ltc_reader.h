// Reads SMPTE linear timecode from the samples of a track: the biphase-mark
// bits, the frames, the frame rate and the timecode of the first sample.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "design/music_info.h"

namespace design {

// One decoded timecode frame as read.
struct ltcFrame {
  double at = 0;  // position of the frame's first bit, in samples
  int h = 0, m = 0, s = 0, f = 0;
  bool drop = false;
};

// One decoded bit and the position of the transition that begins it.
struct bit {
  int value = 0;
  double at = 0;
};

// Returns the timecode of the first channel that carries it, or none.
std::optional<ltcFound> findLTC(std::span<const float> interleaved, int channels, double rate);

// Returns the timecode of one channel (channel left 0), or none.
std::optional<ltcFound> readLTC(std::span<const float> samples, double rate);

// Returns every frame with a sync word and possible values, in order.
std::vector<ltcFrame> decodeLTC(std::span<const float> samples, double rate);

}  // namespace design
