// The stills of the module map, the seam and alignment grid and the grey steps and
// ramps, and the two overlays other painters share: amber cabinet edges and the green
// and red end columns of every LED run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "patterns/draw.h"
#include "screens/cabs.h"
#include "screens/gaps.h"

namespace patterns {

using runs = std::vector<screens::segment>;

// Returns the module cells of a uniform module size, the grid restarting at every
// run's left edge; cw and ch (modules per cabinet) number them cabinet.module.
std::vector<screens::moduleCell> moduleCells(int64_t h, int64_t mw, int64_t mh, int64_t cw, int64_t ch,
                                             const runs& secs);

image moduleMap(int64_t w, int64_t h, int64_t mw, int64_t mh, int64_t cw, int64_t ch, const std::string& label,
                const runs& secs);
image layoutMap(int64_t w, int64_t h, const std::vector<screens::CabRun>& cabs,
                const std::vector<screens::CabRow>& rows, const std::string& label, const runs& secs);

// cells: the screen's own layout, or nullptr for the uniform module size.
image seamGrid(int64_t w, int64_t h, int64_t mw, int64_t mh, int64_t cw, int64_t ch, const runs& secs,
               const std::vector<screens::moduleCell>* cells);

image greyRamps(int64_t w, int64_t h, const runs& secs);

// Returns the widest run, the first of equal widths; nullptr without runs.
const screens::segment* widestRun(const runs& secs);

// Marks the left edge of every cell that starts a cabinet and the top edge of every
// cell on a cabinet's top row in amber, max(2u, 2) thick.
void cabinetLines(image& img, const std::vector<screens::moduleCell>& cells, int64_t u);
// Fills the first min(W ÷ 4, 4u) columns of every run green and its last as many red.
void endColumns(image& img, const runs& secs, int64_t u);

}  // namespace patterns
