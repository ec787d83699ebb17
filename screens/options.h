// The conversion options of a job and, resolved per screen, of one output target.
#pragma once

#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "screens/gaps.h"
#include "screens/modes.h"

namespace screens {

// Upper bounds of the frame rate and length a job accepts; both end up in ffmpeg
// arguments and progress weights.
inline constexpr double maxFPS = 1000;
inline constexpr double maxDuration = 86400;

struct Options {
  double FPS = 0;          // 0 or less: the source's rate
  double Duration = 0;     // seconds; 0 or less: the source's length
  screens::Fit Fit;        // "auto", "smart", "center", "cut", "wrap", "asis"; else like "auto"
  std::string Background = "#000000";  // "#" and six hex digits
  double BitrateMbps = 0;  // H.264 Mbit/s; 0 or less: 10
  std::string Format;      // format text
  std::string FileNames;   // "size" or "venue"
  bool ScreenFPS = false;  // take the frame rate from each screen that has one
  bool ScreenLen = false;  // take the length from each screen that has one
  std::string Timecode;    // "all", "off", else each screen's own wish
  std::string TCStart;     // start timecode; empty: 00:00:00:00
  screens::Content Content;  // "static" or "scrolling"
  bool Level = false;      // line up repeated logos first
  bool EdgePad = false;    // smear the outermost columns into the padding
  bool Crawl = false;      // the source is a names crawl

  // Set per target by the program; never read from or written to JSON.
  bool TC = false;         // timecode track on the right audio channel
  std::string Suffix;      // appended to the output stem of every file
  std::vector<Gap> Gaps;   // the target's blackout zones
};

core::json::Value toJSON(const Options& o);
// Reads the options and applies checkOptions; a failed check is thrown as an error.
void fromJSON(const core::json::Reader& r, Options& o);

// Makes options that come from outside safe to pass on: a Background that is not "#"
// and six hex digits becomes "#000000", a negative FPS or Duration becomes 0 (the
// source's), and one above maxFPS or maxDuration is refused.
core::Result<> checkOptions(Options& o);

}  // namespace screens
