// The geometry of a names crawl: how long the strip takes to cross the board, where it
// stands in each frame, and how each frame is drawn over the background.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace design {

inline constexpr double kMinNamesSpeed = 5, kMaxNamesSpeed = 2000;
inline constexpr int64_t kMaxNamesSeconds = 3600;

struct namesPlan {
  int64_t strip = 0;   // the strip's length in pixels
  int64_t window = 0;  // the board's width in pixels
  int64_t frames = 0;
  bool loop = false;
  int64_t seconds = 0;
  double speed = 0;  // effective pixels per second

  // Returns the strip column at the window's left edge in frame i.
  int64_t offset(int64_t i) const;
};

// Returns the plan of a strip of s pixels through a window of w at v px/s: looping, the
// strip's own length in whole seconds; once through, strip and window rounded up.
core::Result<namesPlan> planNames(int64_t s, int64_t w, bool loop, double v);

// Returns seconds as "N minutes" when they round to more than one minute, else "N s".
std::string fmtMinutes(double seconds);

// A picture of the strip: premultiplied RGBA, rows without gaps.
struct namesStrip {
  int64_t w = 0, h = 0;
  std::vector<uint8_t> pix;  // w × h × 4
};

// Lays n premultiplied RGBA pixels over n packed RGB pixels ("over", rounded).
void blendRow(const uint8_t* strip, uint8_t* frame, int64_t n);

// Draws one frame: the background (window × strip height, packed RGB), then the strip
// from column o at the window's left edge, repeating when looping.
void fillNames(std::vector<uint8_t>& frame, const std::vector<uint8_t>& background, const namesStrip& strip,
               int64_t window, int64_t o, bool loop);

}  // namespace design
