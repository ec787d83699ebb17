// Where a ribbon's rows go on the canvas, and the check that decides whether a show
// can play.
#pragma once

#include <cstdint>
#include <vector>

#include "core/result.h"
#include "playout/show.h"

namespace playout {

// One row of a ribbon on the canvas: lines [y0, y1), canvas columns [x0, x1), showing
// the ribbon's columns from src on.
struct rowSpan {
  int64_t y0 = 0, y1 = 0;
  int64_t x0 = 0, x1 = 0;
  int64_t src = 0;
};

// Returns the number of rows a ribbon takes at row width R: ceil((x0 + w) / R).
int64_t rowCount(const PlayRibbon& r, int64_t R);

// Returns the ribbon's rows at row width R, top to bottom. Only for a ribbon that
// passed the layout check (its numbers are in range).
std::vector<rowSpan> ribbonRows(const PlayRibbon& r, int64_t R);

// Returns the first layout rule the show breaks, with the message shown to the user.
core::Result<> checkLayout(const PlayShow& s);

}  // namespace playout
