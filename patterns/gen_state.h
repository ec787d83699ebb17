// The part of a pattern's generator that the painters read (and the moving test's set-up
// writes): the picture's size and rate, its LED runs, the moving badge and the moving test's
// bands. The generator itself (gen.h) is made of it and uses the painters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "patterns/draw.h"
#include "screens/gaps.h"
#include "screens/screens.h"

namespace patterns {

struct genState {
  int64_t w = 0, h = 0;  // for a striped format: the definition's full size
  screens::Size named;   // the size the ruler states when drawn shrunk (a preview); 0 × 0: w × h
  double fps = 0;
  std::string label;
  int64_t frames = 0;
  std::vector<screens::segment> secs;  // LED runs, left to right
  std::shared_ptr<const image> badge;  // shared with the badge cache
  point badgeAt;  // start of the moving badge
  bool hasBadge = false;
  int64_t unit = 0;  // set for kind "test"
  int64_t moveFrames = 0;  // frames of the moving test: those the colour fields leave
  int64_t a0 = 0, a1 = 0, b0 = 0, b1 = 0, c0 = 0, c1 = 0;  // the moving test's row bands
  std::vector<uint8_t> bars;   // one period of its colour bars, packed RGB
  std::vector<uint8_t> ruler;  // its pixel ruler, w × (b1 − b0) packed RGB

  // Returns where the copies of the moving badge stand on frame n.
  std::vector<point> logoSpots(int64_t n) const;
};

}  // namespace patterns
