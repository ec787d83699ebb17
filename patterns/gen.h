// The frame generator of one pattern for one picture size: everything that does not
// change from frame to frame is prepared once, then any frame is drawn on request as
// packed RGB. One task uses a generator at a time; only its canvas changes.
//
// A generator is made in two steps: planPatternGen settles what a request needs to
// know (frames, LED runs, the badge and its lane) without drawing anything big, and
// prepare() draws the stills, canvases and painter state. A pattern job keeps only
// planned generators and prepares each part's copy when that part runs.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/textdraw.h"
#include "patterns/draw.h"
#include "patterns/facts.h"
#include "patterns/gen_state.h"
#include "patterns/pattern.h"
#include "patterns/sync.h"
#include "screens/cabs.h"
#include "screens/gaps.h"
#include "screens/screens.h"
#include "screens/venues.h"

namespace patterns {

// A full-frame colour field of n frames.
struct patternStep {
  int64_t n = 0;
  media::Colour c;
};

struct patternGen;
// Repaints the whole canvas for frame n.
using painter = std::function<void(const patternGen& g, int64_t n, image& canvas)>;

struct patternGen : genState {
  Pattern p;  // normalised
  std::optional<screens::fullLength> stripe;  // set by the caller for a striped format
  std::vector<patternStep> steps;
  std::optional<std::vector<uint8_t>> still;  // the unchanging picture, kept as packed RGB
  genInfo info;
  std::vector<screens::segment> dark;  // blackout spans around and between the runs
  mutable image work;                  // the painter's canvas, repainted whole every frame
  painter paint;
  syncDraw sync;                  // sync test layout
  std::vector<motionBand> motion;  // fast-motion bands
  bool logoCard = false;  // the last frames show the end card
  bool prepared = false;

  // Returns the height above a moving badge's lane: its top, else h.
  int64_t roomAbove() const { return hasBadge ? badgeAt.y : h; }
  // Returns whether every frame is the same picture.
  bool isStill() const { return still && p.Kind != "slate" && !hasBadge && !logoCard; }

  // Draws the pictures and painter state that frames are made of; once.
  void prepare();

  // Draws frame n into rgb (resized to w × h × 3) with the blackout spans black.
  void frame(int64_t n, std::vector<uint8_t>& rgb) const;
  // Draws frame n into frameBuf and returns the output picture: frameBuf itself, or for
  // a striped format outBuf with the frame cut into rows stacked top to bottom.
  const std::vector<uint8_t>& out(int64_t n, std::vector<uint8_t>& frameBuf, std::vector<uint8_t>& outBuf) const;
  // Returns output picture n as an opaque PNG, shrunk so that its larger side is
  // largest when that is above 0 and smaller.
  core::Result<std::string> pngFit(int64_t n, int64_t largest) const;
  // Returns the output picture's size: R × h × rows for a striped format, else w × h.
  screens::Size outSize() const;

  // The steps of frame(): the picture, the moving badge's copies, the end card.
  void draw(int64_t n, uint8_t* rgb) const;
  void pasteLogo(uint8_t* rgb, point at) const;
  void card(int64_t n, uint8_t* rgb) const;
};

// Returns the planned generator of pattern p (normalised) for a w × h picture at fps;
// defaultLen is the length of kinds whose length is the screen's. Nothing is drawn.
patternGen planPatternGen(int64_t w, int64_t h, double fps, double defaultLen, const Pattern& p, const genInfo& info);

// Returns the generator planned and prepared.
patternGen newPatternGenInfo(int64_t w, int64_t h, double fps, double defaultLen, const Pattern& p,
                             const genInfo& info);

}  // namespace patterns
