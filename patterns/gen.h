// The frame generator of one pattern for one picture size: everything that does not
// change from frame to frame is prepared once, then any frame is drawn on request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "patterns/pattern.h"
#include "screens/cabs.h"
#include "screens/gaps.h"
#include "screens/venues.h"

namespace patterns {

// Whether a size is tall (big and portrait screens) rather than a ribbon.
bool isTall(int64_t w, int64_t h);
// Returns the unit of a size: line widths, margins and speeds are multiples of it.
int64_t unitOf(int64_t w, int64_t h);

// The facts of the screen a pattern is drawn for.
struct genInfo {
  std::string Venue;
  std::string Screen;  // board name, else file-name tag, else the full-length definition's name
  std::string File;    // the file's name, shown on the slate
  std::vector<screens::Gap> Gaps;
  std::vector<screens::CabRun> Cabs;
  std::vector<screens::CabRow> CabRows;
};

struct patternGen {
  int64_t w = 0, h = 0;
  double fps = 0;
  Pattern p;  // normalised
  std::string label;
  int64_t frames = 0;
  std::optional<screens::fullLength> stripe;  // set by the caller for a striped format
  genInfo info;
  std::vector<screens::segment> secs;  // LED runs, left to right
  std::vector<screens::segment> dark;  // blackout spans around and between the runs
};

// Returns the generator of pattern p (normalised) for a w × h picture at fps;
// defaultLen is the length of kinds whose length is the screen's.
patternGen newPatternGenInfo(int64_t w, int64_t h, double fps, double defaultLen, const Pattern& p,
                             const genInfo& info);

}  // namespace patterns
