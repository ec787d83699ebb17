// Linear timecode (SMPTE 12M LTC): the start-timecode parser, the LTC rate that
// belongs to a video rate, one frame's 80 bits, and the signal as raw PCM.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace media {

struct ltcRate {
  int Nominal = 25;  // frames counted per second
  double Rate = 25;  // real frames per second of the signal
  bool Drop = false; // drop-frame counting (29.97 only)
};

struct timecode {
  int hours = 0, minutes = 0, seconds = 0, frames = 0;
};

// Returns the LTC rate for a video frame rate; rates above 31 are halved first.
ltcRate ltcRateFor(double fps);

// Parses "hh:mm:ss:ff" (any run of ":", ";" or "." separates); empty text is 00:00:00:00.
core::Result<timecode> parseTimecode(std::string_view text);

// Returns the 80 bits of one LTC frame in sending order, parity included.
std::array<uint8_t, 80> ltcBits(const ltcRate& rate, int hours, int minutes, int seconds, int frames);

// Writes at least secs seconds of LTC from start as raw 48 kHz mono s16le PCM.
core::Result<> WriteLTC(const std::string& path, std::string_view start, double fps, double secs);

// Returns the container start timecode for "-timecode", or "" when start does not parse.
std::string tmcdTimecode(std::string_view start, double fps);

}  // namespace media
