/*
 * Turns blackout zones into the visible sections between them. sections() does the work, and
 * hasGaps, validGaps and gapsKey judge its result, so zones written differently compare by what
 * they leave visible.
 */
#include "screens/gaps.h"

#include <algorithm>

#include <fmt/format.h>

namespace screens {

core::json::Value toJSON(const Gap& g) {
  return core::json::Writer().put("from", g.From).put("to", g.To).omitEmpty("side", g.Side).done();
}

void fromJSON(const core::json::Reader& r, Gap& g) {
  r("from", g.From);
  r("to", g.To);
  r("side", g.Side);
}

std::vector<segment> sections(int64_t w, const std::vector<Gap>& gaps) {
  std::vector<segment> dark;  // as [X, X+W) spans
  dark.reserve(gaps.size());
  for (const auto& g : gaps) {
    int64_t lo = std::min(g.From, g.To), hi = std::max(g.From, g.To);
    // Mirrors the zone: on 1000 px, 100 to 300 from the right becomes 700 to 900.
    if (g.Side == "right") {
      int64_t l = w - hi;
      hi = w - lo;
      lo = l;
    }
    // A zone wholly outside the screen shrinks to no width and is dropped.
    lo = std::max<int64_t>(std::min(lo, w), 0);
    hi = std::max<int64_t>(std::min(hi, w), 0);
    if (lo < hi) dark.push_back({lo, hi - lo});
  }
  // The sweep below needs the zones by left edge.
  std::sort(dark.begin(), dark.end(), [](const segment& a, const segment& b) { return a.X < b.X; });

  std::vector<segment> out;
  int64_t cursor = 0;
  for (const auto& d : dark) {
    if (cursor < d.X) out.push_back({cursor, d.X - cursor});
    // The maximum keeps a zone inside an earlier one from moving the cursor back: after 0 to 500,
    // a zone from 100 to 200 leaves it at 500.
    cursor = std::max(cursor, d.X + d.W);
  }
  if (cursor < w) out.push_back({cursor, w - cursor});
  return out;
}

bool hasGaps(int64_t w, const std::vector<Gap>& gaps) {
  auto s = sections(w, gaps);
  return !(s.size() == 1 && s[0].X == 0 && s[0].W == w);
}

core::Result<> validGaps(int64_t w, const std::vector<Gap>& gaps) {
  for (size_t i = 0; i < gaps.size(); ++i) {
    const Gap& g = gaps[i];
    int n = static_cast<int>(i + 1);
    if (!g.Side.empty() && g.Side != "left" && g.Side != "right")
      return core::failf("blackout zone {}: measure from the left or the right", n);
    if (g.From < 0 || g.From > w || g.To < 0 || g.To > w)
      return core::failf("blackout zone {} is outside the {} px screen", n, w);
    if (g.From == g.To) return core::failf("blackout zone {} has no width", n);
  }
  // Zones that are valid one by one can still cover everything together.
  if (!gaps.empty() && sections(w, gaps).empty()) return core::fail("the blackout zones cover the whole screen");
  return {};
}

std::string gapsKey(int64_t w, const std::vector<Gap>& gaps) {
  if (!hasGaps(w, gaps)) return "";
  std::string key;
  for (const auto& s : sections(w, gaps)) key += fmt::format("{}+{},", s.X, s.W);
  return key;
}

}  // namespace screens
