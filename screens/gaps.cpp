#include "screens/gaps.h"

#include <algorithm>

#include <fmt/format.h>

#include "screens/options.h"
#include "screens/screens.h"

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
    if (g.Side == "right") {
      int64_t l = w - hi;
      hi = w - lo;
      lo = l;
    }
    lo = std::max<int64_t>(std::min(lo, w), 0);
    hi = std::max<int64_t>(std::min(hi, w), 0);
    if (lo < hi) dark.push_back({lo, hi - lo});
  }
  std::sort(dark.begin(), dark.end(), [](const segment& a, const segment& b) { return a.X < b.X; });

  std::vector<segment> out;
  int64_t cursor = 0;
  for (const auto& d : dark) {
    if (cursor < d.X) out.push_back({cursor, d.X - cursor});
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
  if (!gaps.empty() && sections(w, gaps).empty()) return core::fail("the blackout zones cover the whole screen");
  return {};
}

std::string gapsKey(int64_t w, const std::vector<Gap>& gaps) {
  if (!hasGaps(w, gaps)) return "";
  std::string key;
  for (const auto& s : sections(w, gaps)) key += fmt::format("{}+{},", s.X, s.W);
  return key;
}

namespace {

// Scrolling or wrapped content runs on across the zones instead of per section.
bool carriesAcross(const Options& opt) { return opt.Content == ContentKind::Scrolling || opt.Fit == FitMode::Wrap; }

}  // namespace

std::vector<int64_t> layoutWidths(const Size& size, const Options& opt) {
  if (!hasGaps(size.W, opt.Gaps)) return {size.W};
  auto secs = sections(size.W, opt.Gaps);
  if (carriesAcross(opt)) {
    int64_t sum = 0;
    for (const auto& s : secs) sum += s.W;
    return {sum};
  }
  std::vector<int64_t> out;
  for (const auto& s : secs) out.push_back(s.W);
  return out;
}

std::string gapWords(const Size& size, const Options& opt) {
  auto secs = sections(size.W, opt.Gaps);
  if (secs.empty()) return "the blackout zones cover the whole screen";
  int64_t n = static_cast<int64_t>(secs.size());
  int64_t zones = n - 1 + (secs.front().X > 0 ? 1 : 0) + (secs.back().X + secs.back().W < size.W ? 1 : 0);
  std::string out = fmt::format("{} blackout zone{}", zones, zones == 1 ? "" : "s");
  if (carriesAcross(opt)) return out + ", scrolling carries across";
  return fmt::format("{}, {} section{} laid out on their own", out, n, n == 1 ? "" : "s");
}

}  // namespace screens
