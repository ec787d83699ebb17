/*
 * Works out how a strip crosses a window and draws it there. Planning settles on a whole number of
 * seconds first, then derives the frame count and the effective speed from it. Each frame number
 * gives a strip column, and drawing lays the strip from that column over a fresh copy of the
 * background. Nothing is carried from one frame to the next, so a frame depends on its number
 * alone.
 */
#include "design/names_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "design/frame_pipe.h"

namespace design {

namespace {

// Returns round(a ÷ b) with halves away from zero, for a ≥ 0 and b > 0.
int64_t roundDiv(int64_t a, int64_t b) { return (2 * a + b) / (2 * b); }

}  // namespace

int64_t namesPlan::offset(int64_t i) const {
  // Rounding can land on strip itself, which the remainder folds back to column 0: a 10 px strip
  // over 50 frames gives 9.8, so 10, so 0 at frame 49.
  if (loop) return roundDiv(strip * i, frames) % strip;
  // Dividing by frames - 1 makes the last frame land exactly on strip, where the names have just
  // left; frame 0 is at -window, just before they enter.
  return roundDiv((strip + window) * i, std::max<int64_t>(frames - 1, 1)) - window;
}

core::Result<namesPlan> planNames(int64_t s, int64_t w, bool loop, double v) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(v >= kMinNamesSpeed && v <= kMaxNamesSpeed)) {
    return core::failf("pick a speed from {} to {} px/s", int(kMinNamesSpeed), int(kMaxNamesSpeed));
  }
  const double distance = double(loop ? s : s + w);
  // For 1000 px at 300 px/s, a loop takes 3.33 s, rounded to 3, and runs at 333.3 px/s. Once
  // through a 600 px window it is 1600 px in 5.33 s, raised to 6, so it never runs faster than
  // asked.
  const int64_t seconds = std::max<int64_t>(1, loop ? std::llround(distance / v) : int64_t(std::ceil(distance / v)));
  if (seconds > kMaxNamesSeconds) {
    return core::failf(
        "at this speed the names take {} to go by; the most is {} minutes. Speed it up or split the list",
        fmtMinutes(distance / v), kMaxNamesSeconds / 60);
  }
  return namesPlan{s, w, seconds * kDesignFPS, loop, seconds, distance / double(seconds)};
}

std::string fmtMinutes(double seconds) {
  const int64_t m = std::llround(seconds / 60);
  if (m > 1) return fmt::format("{} minutes", m);
  return fmt::format("{} s", std::llround(seconds));
}

void blendRow(const uint8_t* strip, uint8_t* frame, int64_t n) {
  for (int64_t i = 0; i < n; ++i, strip += 4, frame += 3) {
    const unsigned a = strip[3];
    if (a == 0) continue;
    if (a == 255) {
      frame[0] = strip[0];
      frame[1] = strip[1];
      frame[2] = strip[2];
      continue;
    }
    // The sum can't pass 255 as long as the strip is premultiplied: its colour is at most a, and
    // the frame's share at most 255 - a.
    const unsigned k = 255 - a;
    frame[0] = uint8_t(strip[0] + (frame[0] * k + 127) / 255);
    frame[1] = uint8_t(strip[1] + (frame[1] * k + 127) / 255);
    frame[2] = uint8_t(strip[2] + (frame[2] * k + 127) / 255);
  }
}

void fillNames(std::vector<uint8_t>& frame, const std::vector<uint8_t>& background, const namesStrip& strip,
               int64_t window, int64_t o, bool loop) {
  std::memcpy(frame.data(), background.data(), frame.size());
  const int64_t s = strip.w;
  // The runs of window columns x and strip columns c that one row takes.
  struct run {
    int64_t x, c, n;
  };
  std::vector<run> runs;
  if (loop) {
    // Brings any offset, negative ones included, into 0 to s - 1. Runs after the first start at
    // column 0: a 4 px strip from column 3 fills a 10 px window with runs of 1, 4, 4 and 1.
    int64_t c = ((o % s) + s) % s;
    for (int64_t x = 0; x < window; c = 0) {
      const int64_t n = std::min(window - x, s - c);
      runs.push_back({x, c, n});
      x += n;
    }
  } else {
    // A negative offset leaves background on the left: at -7 in a 10 px window the strip's column
    // 0 lands on x = 7 and 3 columns show. With the strip wholly outside, no run is added.
    const int64_t x = std::max<int64_t>(0, -o), c = o + x;
    if (x < window && c < s) runs.push_back({x, c, std::min(window - x, s - c)});
  }
  for (int64_t y = 0; y < strip.h; ++y) {
    const uint8_t* src = strip.pix.data() + size_t(y * s) * 4;
    uint8_t* dst = frame.data() + size_t(y * window) * 3;
    for (const auto& r : runs) blendRow(src + r.c * 4, dst + r.x * 3, r.n);
  }
}

}  // namespace design
