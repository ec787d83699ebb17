/*
 * Places the copies of a badge that drifts left and loops over the frames; with no badge the list
 * is empty.
 */
#include "patterns/gen_state.h"

#include <algorithm>
#include <cmath>

#include "patterns/facts.h"

namespace patterns {

std::vector<point> genState::logoSpots(int64_t n) const {
  if (!hasBadge || !badge) return {};
  const int64_t u = unitOf(w, h);
  const int64_t bw = badge->W, d = w + bw, F = std::max<int64_t>(frames, 1);
  // k shares the travel d among enough copies that each moves at most 12 × u px a frame.
  const int64_t k = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(double(d) / double(F) / double(12 * u))));
  const double phase = double(((n % F) + F) % F) / double(F);
  std::vector<point> spots;
  spots.reserve(k);
  for (int64_t i = 0; i < k; ++i) {
    const int64_t p = std::llround((phase + double(i)) * double(d) / double(k));
    int64_t x = (badgeAt.x + bw - p) % d;
    if (x < 0) x += d;
    spots.push_back({x - bw, badgeAt.y});
  }
  return spots;
}

}  // namespace patterns
