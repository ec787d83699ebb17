/*
 * Folds a long strip onto a canvas as stacked rows, and decides whether a whole show fits. The
 * check walks the ribbons once, bounding each one's numbers before it asks for its rows, and
 * collects those rows with the index of their owner. It then compares the collected rows in pairs.
 * It stops at the first broken rule, so the order of the tests decides which message comes out.
 */
#include "playout/layout.h"

#include <algorithm>
#include <string>

#include "core/text.h"

namespace playout {

int64_t rowCount(const PlayRibbon& r, int64_t R) { return (r.X0 + r.W + R - 1) / R; }

std::vector<rowSpan> ribbonRows(const PlayRibbon& r, int64_t R) {
  std::vector<rowSpan> rows;
  int64_t n = rowCount(r, R);
  for (int64_t k = 0; k < n; ++k) {
    // With X0 = 100, W = 2000 and R = 1920, row 0 starts at source column 0 and is min(1820, 2000)
    // = 1820 wide; row 1 starts at 1820 and is min(3740, 2000) - 1820 = 180 wide.
    int64_t a = std::max(R * k - r.X0, int64_t(0));
    int64_t width = std::min(R * (k + 1) - r.X0, r.W) - a;
    int64_t x = k == 0 ? r.X0 : 0;
    rows.push_back({r.Y + r.H * k, r.Y + r.H * (k + 1), x, x + width, a});
  }
  return rows;
}

core::Result<> checkLayout(const PlayShow& s) {
  const PlayOutput& o = s.Output;
  if (o.W < 16 || o.H < 16 || o.W > 8192 || o.H > 8192)
    return core::fail("The output size must be between 16 and 8192 pixels each way.");
  if (o.W % 2 || o.H % 2) return core::fail("The output size must be even numbers of pixels (H.264 needs that).");
  if (o.FPS != 0 && (o.FPS < 1 || o.FPS > 120)) return core::fail("The frame rate must be between 1 and 120.");
  const int64_t R = rowWidth(o);

  struct owned {
    rowSpan span;
    size_t ribbon;
  };
  std::vector<owned> spans;
  bool anyOn = false;
  for (size_t i = 0; i < s.Ribbons.size(); ++i) {
    const PlayRibbon& r = s.Ribbons[i];
    if (core::jsTrim(r.Name).empty()) return core::fail("Every ribbon needs a name.");
    for (size_t j = 0; j < i; ++j) {
      if (s.Ribbons[j].Name == r.Name)
        return core::failf("Two ribbons are called “{}”: give each its own name.", r.Name);
    }
    // Skipped only after the name tests, so a ribbon that is off still needs a name of its own.
    if (r.Off) continue;
    if (r.W < 2 || r.H < 2 || r.W > 65536 || r.H > o.H)
      return core::failf("{} is {} × {}, which can't go on a {} × {} output.", r.Name, r.W, r.H, o.W, o.H);
    if (r.X0 < 0 || r.X0 >= R) return core::failf("{}’s first row must start between 0 and {} px in.", r.Name, R - 1);
    if (r.Y < 0) return core::failf("{} must start on line 0 or lower.", r.Name);
    // h ≤ 8192 and n ≤ 73729 here, so h·n fits; y itself may be anything, hence the
    // comparison against the room left rather than the sum.
    int64_t n = rowCount(r, R);
    if (r.Y > o.H - r.H * n) {
      // Y has no upper bound up to here, so the sum for the message is made in 128 bits.
      __int128 end = static_cast<__int128>(r.Y) + r.H * n;
      return core::failf("{} needs {} row{} of {} px from line {}, down to line {}: more than the output’s {} lines.",
                         r.Name, n, n == 1 ? "" : "s", r.H, r.Y, static_cast<unsigned __int128>(end), o.H);
    }
    anyOn = true;
    for (const rowSpan& sp : ribbonRows(r, R)) spans.push_back({sp, i});
  }
  if (!anyOn) return core::fail("Tick at least one ribbon to play to.");
  for (size_t i = 0; i < spans.size(); ++i) {
    for (size_t j = i + 1; j < spans.size(); ++j) {
      const owned &a = spans[i], &b = spans[j];
      // A ribbon's own rows lie on separate lines and can't collide.
      if (a.ribbon == b.ribbon) continue;
      if (a.span.y0 < b.span.y1 && b.span.y0 < a.span.y1 && a.span.x0 < b.span.x1 && b.span.x0 < a.span.x1) {
        return core::failf("{} and {} overlap on the output (lines {} to {}).", s.Ribbons[a.ribbon].Name,
                           s.Ribbons[b.ribbon].Name, std::max(a.span.y0, b.span.y0),
                           std::min(a.span.y1, b.span.y1) - 1);
      }
    }
  }
  return {};
}

}  // namespace playout
