// Cabinet layouts of a screen: runs of equal cabinets, bands of cabinet rows, their
// placement around blackout zones and their split into numbered modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "screens/gaps.h"

namespace screens {

// A run of N equal cabinets side by side. H 0 (or above the screen's height) means
// as high as the screen; MW and MH 0 mean the modules are not given.
struct CabRun {
  int64_t N = 0;
  int64_t W = 0;
  int64_t H = 0;
  int64_t MW = 0;
  int64_t MH = 0;

  bool operator==(const CabRun&) const = default;
};

// A band of N cabinet rows, each H pixels high.
struct CabRow {
  int64_t N = 0;
  int64_t H = 0;

  bool operator==(const CabRow&) const = default;
};

core::json::Value toJSON(const CabRun& c);
void fromJSON(const core::json::Reader& r, CabRun& c);
core::json::Value toJSON(const CabRow& c);
void fromJSON(const core::json::Reader& r, CabRow& c);

// A rectangle in screen pixels; right and bottom exclusive.
struct Rect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;

  bool operator==(const Rect&) const = default;
};

// One placed cabinet with its run's module size and its number from 1.
struct cabinet {
  Rect r;
  int64_t mw = 0, mh = 0;
  int n = 0;
};

// One module of a placed cabinet, clipped to it; col and row count in the screen's
// module grid; cabLeft and cabTop mark the cabinet's first module column and row.
struct moduleCell {
  Rect r;
  int64_t col = 0, row = 0;
  std::string label;
  bool cabLeft = false, cabTop = false;
};

// Returns the first failure of the runs' checks.
core::Result<> validCabs(const std::vector<CabRun>& runs);

// Returns the first failure of the row bands' checks.
core::Result<> validRows(const std::vector<CabRow>& rows);

// Returns the cabinets placed on a w × h screen, sorted by top then left and numbered.
// Runs skip to the next visible section when a cabinet would pass the current one's
// end; an empty section list stands for the whole width. A cabinet that does not fit
// the last section is placed anyway and may reach past the screen.
std::vector<cabinet> placeCabs(int64_t w, int64_t h, const std::vector<CabRun>& runs, const std::vector<CabRow>& rows,
                               const std::vector<segment>& secs);

// Returns the module cells of the cabinets, cabinet by cabinet, row by row.
std::vector<moduleCell> layoutCells(const std::vector<cabinet>& cabs);

// Returns how the runs' total width misses the visible width; empty when it matches.
std::string cabsNote(int64_t w, const std::vector<CabRun>& runs, const std::vector<segment>& secs);

// Returns how the bands' total height misses the screen's; empty without bands or when it matches.
std::string rowsNote(int64_t h, const std::vector<CabRow>& rows);

// Returns "rows 2 × 80, …"; empty without bands.
std::string rowsText(const std::vector<CabRow>& rows);

// Returns "10 × 320×160 (modules 160×80), …"; empty without runs.
std::string cabsText(const std::vector<CabRun>& runs);

// Returns a key equal for two layouts written with the same entries in the same order.
std::string cabsKey(const std::vector<CabRun>& runs, const std::vector<CabRow>& rows);

}  // namespace screens
