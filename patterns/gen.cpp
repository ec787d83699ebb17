#include "patterns/gen.h"

#include <algorithm>
#include <cmath>

namespace patterns {

bool isTall(int64_t w, int64_t h) { return h > 160 && w < 3 * h; }

int64_t unitOf(int64_t w, int64_t h) {
  return isTall(w, h) ? std::max<int64_t>(1, std::min(w, h) / 540) : std::max<int64_t>(1, h / 80);
}

namespace {

// Fills the LED runs and the blacked-out spans around them; zones that fail their
// check are ignored, so the whole width is one run.
void ledRuns(patternGen& g) {
  const auto& gaps = g.info.Gaps;
  if (!screens::hasGaps(g.w, gaps) || !screens::validGaps(g.w, gaps)) {
    g.secs = {{0, g.w}};
    return;
  }
  g.secs = screens::sections(g.w, gaps);
  int64_t x = 0;
  for (const auto& s : g.secs) {
    if (s.X > x) g.dark.push_back({x, s.X - x});
    x = s.X + s.W;
  }
  if (x < g.w) g.dark.push_back({x, g.w - x});
}

}  // namespace

patternGen newPatternGenInfo(int64_t w, int64_t h, double fps, double defaultLen, const Pattern& p,
                             const genInfo& info) {
  patternGen g;
  g.w = w;
  g.h = h;
  g.fps = fps;
  g.p = p;
  g.info = info;
  g.label = info.Screen;
  g.frames = std::llround(secs(p, defaultLen) * fps);
  ledRuns(g);
  return g;
}

}  // namespace patterns
