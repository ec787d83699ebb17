// The built-in venue table, the keys of boards retired from it, and the full-length
// definitions that stitch several of a venue's boards into one venue-wide file.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "screens/screens.h"

namespace screens {

// Returns the 200 built-in boards in table order; the first two are ticked. Built on
// first use and never changed, so any task may read it without a lock.
const std::vector<Screen>& builtinScreens();

// Returns the screen keys of boards that earlier tables held and this one dropped.
const std::set<std::string>& retiredScreenKeys();

// One full-length file stitched from several board files of one venue, and its form
// folded into rows Row wide.
struct fullLength {
  std::string Name;
  std::string Suffix;  // appended to the output stem of the stitched file
  int64_t W = 0;
  int64_t H = 0;
  int64_t Row = 0;
  std::vector<Size> Tiles;  // board file sizes in their repeating order
  bool Whole = false;       // whole tiles only, centred; else repeat to the end, last one cut
  std::string Note;

  // Returns the number of rows of the folded file: ceil(W / Row).
  int64_t Rows() const;
};

// Returns every venue's definitions in order, keyed by the venue's name.
const std::map<std::string, std::vector<fullLength>>& fullLengthTable();
// Returns the definitions of one venue (by its Venue text); empty when it has none.
const std::vector<fullLength>& fullLengthTable(std::string_view venue);

// A definition as the page receives it.
struct fullLengthInfo {
  std::string Name;
  std::string Suffix;
  screens::Size Size;
  screens::Size Striped;  // Row × (H × Rows)
  int64_t Rows = 0;
  std::vector<screens::Size> Tiles;
  std::string Note;
};

core::json::Value toJSON(const fullLengthInfo& f);

// Returns the page's form of every definition, by venue name, in table order.
std::map<std::string, std::vector<fullLengthInfo>> fullLengthInfos();

// Returns the "--venues-json" output: the table as a JSON array indented by one blank
// per level, with a final line feed.
std::string venuesJSON();

}  // namespace screens
