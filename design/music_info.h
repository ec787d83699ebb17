// The analysis of one music track as the page receives it, and the linear
// timecode found in it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace design {

// Linear timecode carried by a track: its channel, rate and the timecode of the
// track's first sample.
struct ltcFound {
  int channel = 0;        // 0 left, 1 right
  int fps = 0;            // nominal: 24, 25 or 30
  double rate = 0;        // true frames per second
  bool drop = false;      // drop-frame counting
  std::string start;      // "hh:mm:ss:ff", ";" before the frames with drop frame
  long long frames = 0;   // the same moment in frames since 00:00:00:00
};

// One cue marker of a WAV file.
struct musicMark {
  double t = 0;  // seconds from the start of the file, to the millisecond
  std::string name;
};

struct musicInfo {
  std::string path;
  std::string name;
  double dur = 0;
  int rate = 100;
  std::string levels;  // Base64 of 4 bytes a frame: overall, bass, mid, treble
  int bands = 16;
  std::string spec;    // Base64 of 16 bytes a frame, lowest band first
  double bpm = 0;
  std::vector<double> beats, kicks, hits;
  std::optional<ltcFound> ltc;
  std::vector<musicMark> marks;
  bool silent = false;
};

core::json::Value toJSON(const ltcFound& l);
core::json::Value toJSON(const musicMark& m);
core::json::Value toJSON(const musicInfo& m);

}  // namespace design
