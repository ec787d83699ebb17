// A test pattern's settings as the page sends them, their check, the kinds with their
// titles, and the length rule of each kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace patterns {

struct Pattern {
  std::string Kind;                  // one of the kinds below; empty: "test"
  std::vector<std::string> Colours;  // colour field names (kind "test")
  double ColourSecs = 0;             // seconds of each colour field
  double MoveSecs = 0;               // seconds of the moving test
  int64_t ModuleW = 0, ModuleH = 0;  // LED module size in pixels
  int64_t CabW = 0, CabH = 0;        // modules across and down per cabinet; 0 and 0: none
  double MapSecs = 0;                // length of kinds with a free length; 0: the screen's
  double StepSecs = 0;               // seconds of each field (kinds "deadpixel", "uniform")
  std::string TCStart;               // sync test start timecode; empty: 00:00:00:00
  bool NoBadge = false;

  bool operator==(const Pattern&) const = default;
};

core::json::Value toJSON(const Pattern& p);
void fromJSON(const core::json::Reader& r, Pattern& p);

struct patternKind {
  std::string_view kind;
  std::string_view shortTitle;  // in file names
  std::string_view longTitle;   // in the job status text
};

// Returns the nine kinds in the page's order.
const std::array<patternKind, 9>& patternKinds();
// Returns the kind's entry, or nullptr for an unknown kind.
const patternKind* findKind(std::string_view kind);

struct patternColour {
  std::string_view name;
  uint8_t r, g, b;
};
// Returns the colour table in its fixed order: red, green, blue, white.
const std::array<patternColour, 4>& patternColours();

// Returns the pattern checked and normalised for its kind, or the first failure.
core::Result<Pattern> norm(const Pattern& p);

// Returns the pattern's length in seconds; screenLen stands for the screen's own length.
double secs(const Pattern& p, double screenLen);

// Returns the title part of file names: the short title, with the module and cabinet
// sizes for module maps and grids.
std::string patternFileName(const Pattern& p);

}  // namespace patterns
