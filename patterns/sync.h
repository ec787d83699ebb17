// The two painted kinds: the sync test (burnt-in timecode and frame counter in blocks,
// a frame strip, a sweep and a once-a-second flash) and the fast-motion bands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/ltc.h"
#include "media/textdraw.h"
#include "patterns/draw.h"
#include "screens/gaps.h"

namespace patterns {

struct genState;

struct syncDraw {
  media::ltcRate r;
  int64_t n0 = 0;  // the start timecode as a frame count
  std::shared_ptr<const media::Face> face;
  int64_t cells = 0, cw = 0, blkW = 0;
  std::vector<int64_t> blocks, rows;
  int64_t sh = 0, pad = 0;
  bool short_ = false;  // only the timecode fits
  mutable image blk;    // the block canvas, repainted every frame

  // Returns the timecode shown on frame n of a video at fps.
  std::string timecode(int64_t n, double fps) const;
};

// A: the height above the moving badge's lane.
syncDraw newSyncDraw(int64_t w, int64_t A, const std::string& tcStart, const std::vector<screens::segment>& runs,
                     double fps);
// Paints sync-test frame n of g laid out as d.
void paintSync(const genState& g, const syncDraw& d, int64_t n, image& canvas);

struct motionBand {
  int64_t y0 = 0, y1 = 0;  // first row and the row after the last
  int64_t speed = 0, period = 0, lw = 0;
  std::shared_ptr<const image> label;
};

std::vector<motionBand> newMotionBands(int64_t w, int64_t h, int64_t A, const std::vector<screens::segment>& runs);
// Paints fast-motion frame n of g with its bands.
void paintMotion(const genState& g, const std::vector<motionBand>& bands, int64_t n, image& canvas);

}  // namespace patterns
