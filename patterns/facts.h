// What every painter of a pattern knows of the picture and its screen: whether the size is
// tall, its unit, and the screen's facts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/cabs.h"
#include "screens/gaps.h"

namespace patterns {

// Whether a size is tall (big and portrait screens) rather than a ribbon.
inline bool isTall(int64_t w, int64_t h) { return h > 160 && w < 3 * h; }

// Returns the unit of a size: line widths, margins and speeds are multiples of it.
inline int64_t unitOf(int64_t w, int64_t h) {
  return isTall(w, h) ? std::max<int64_t>(1, std::min(w, h) / 540) : std::max<int64_t>(1, h / 80);
}

// The facts of the screen a pattern is drawn for.
struct genInfo {
  std::string Venue;
  std::string Screen;  // board name, else file-name tag, else the full-length definition's name
  std::string File;    // the file's name, shown on the slate
  std::vector<screens::Gap> Gaps;
  std::vector<screens::CabRun> Cabs;
  std::vector<screens::CabRow> CabRows;
};

}  // namespace patterns
