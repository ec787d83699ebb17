// Blackout zones of a screen and the visible sections between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace screens {

// One blackout zone: the columns from min(From, To) up to max(From, To), measured
// from the left edge, or from the right edge when Side is "right".
struct Gap {
  int64_t From = 0;
  int64_t To = 0;
  std::string Side;

  bool operator==(const Gap&) const = default;
};

core::json::Value toJSON(const Gap& g);
void fromJSON(const core::json::Reader& r, Gap& g);

// One visible section: first column and width in pixels.
struct segment {
  int64_t X = 0;
  int64_t W = 0;

  bool operator==(const segment&) const = default;
};

// Returns the visible sections of a screen w pixels wide, left to right; zones are
// clamped to the screen, and overlapping or touching zones act as one.
std::vector<segment> sections(int64_t w, const std::vector<Gap>& gaps);

// Returns whether the zones take anything away from the screen.
bool hasGaps(int64_t w, const std::vector<Gap>& gaps);

// Returns the first failure of the zones' checks, in list order.
core::Result<> validGaps(int64_t w, const std::vector<Gap>& gaps);

// Returns a key equal for two zone lists exactly when they leave the same sections;
// empty without zones.
std::string gapsKey(int64_t w, const std::vector<Gap>& gaps);

}  // namespace screens
