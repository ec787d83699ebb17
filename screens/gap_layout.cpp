/*
 * Derives layout widths and a short description from the sections the blackout zones leave, with
 * content that carries across treated as one strip.
 */
#include "screens/gap_layout.h"

#include <fmt/format.h>

namespace screens {

namespace {

// Scrolling or wrapped content runs on across the zones instead of per section.
bool carriesAcross(const Options& opt) { return opt.Content == ContentKind::Scrolling || opt.Fit == FitMode::Wrap; }

}  // namespace

std::vector<int64_t> layoutWidths(const Size& size, const Options& opt) {
  if (!hasGaps(size.W, opt.Gaps)) return {size.W};
  auto secs = sections(size.W, opt.Gaps);
  if (carriesAcross(opt)) {
    // Sections of 400 and 500 give one width of 900.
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
  // Counts dark stretches, not list entries: those between sections plus one at each dark edge. A
  // zone from 400 to 500 on 1000 px leaves two sections, so 2 - 1 + 0 + 0 = 1.
  int64_t zones = n - 1 + (secs.front().X > 0 ? 1 : 0) + (secs.back().X + secs.back().W < size.W ? 1 : 0);
  std::string out = fmt::format("{} blackout zone{}", zones, zones == 1 ? "" : "s");
  if (carriesAcross(opt)) return out + ", scrolling carries across";
  return fmt::format("{}, {} section{} laid out on their own", out, n, n == 1 ? "" : "s");
}

}  // namespace screens
