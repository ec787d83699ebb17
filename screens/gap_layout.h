// What the blackout zones of one output make of its layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screens/options.h"
#include "screens/screens.h"

namespace screens {

// Returns the widths content is laid out on for one output: the whole width, the
// sections' total (scrolling or wrapped content runs across the zones) or each section.
std::vector<int64_t> layoutWidths(const Size& size, const Options& opt);

// Returns the one-line description of the zones, e.g. "1 blackout zone, 2 sections
// laid out on their own".
std::string gapWords(const Size& size, const Options& opt);

}  // namespace screens
