/*
 * Turns a job's targets into preview blocks. Each target's fill mode is resolved first, with smart
 * falling back to center when no plan can be made, and targets that would look the same are merged
 * under one key of size, mode and zones. The first target of a key supplies the options, the
 * wording and the file to play; later ones add only their board names.
 */
#include "media/preview_items.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "media/smart_plan.h"
#include "media/tile.h"
#include "screens/gap_layout.h"
#include "screens/gaps.h"

namespace media {

using screens::FitMode;

// Zones are handled first because the sections between them are laid out on their own. For a 1000
// × 80 output with a zone from 400 to 500, the widths 400 and 500 hold 2 and 3 whole tiles of 142
// px.
std::string layoutWords(const VideoInfo& src, const screens::Size& size, const screens::Options& opt) {
  if (screens::hasGaps(size.W, opt.Gaps)) {
    std::string zones = screens::gapWords(size, opt);
    if (opt.Fit == FitMode::Smart) return "Smart extend, " + zones;
    if (opt.Content == screens::ContentKind::Scrolling || opt.Fit == FitMode::Wrap) return zones;
    std::vector<int64_t> tiles;
    for (int64_t w : screens::layoutWidths(size, opt)) tiles.push_back(PlanLayout(src, {w, size.H}, opt).Tiles);
    return fmt::format("{} (whole tiles: {})", zones, fmt::join(tiles, ", "));
  }
  const Layout l = PlanLayout(src, size, opt);
  if (opt.Fit == FitMode::Asis) {
    if (size.W == src.Width && size.H == src.Height) return "Kept as is";
    return fmt::format("Kept as is, scaled from {} × {}", src.Width, src.Height);
  }
  if (opt.Fit == FitMode::Wrap)
    return fmt::format("Seamless for scrolling, {} {}", l.Tiles, l.Tiles == 1 ? "copy" : "copies");
  if (opt.Fit == FitMode::Smart) return "Smart extend";
  if (opt.Fit == FitMode::Cut) return fmt::format("{} tiles edge to edge", l.Tiles);
  // A negative offset means that the tile is wider than the output, as with 142 px on 100, and
  // loses both sides.
  if (l.Offset < 0) return "1 tile, cropped to the middle";
  std::string words = fmt::format("{} whole tile{} of {} px", l.Tiles, l.Tiles == 1 ? "" : "s", l.TileW);
  // 1000 px with seven tiles of 142 leaves 6 px; 994 px leaves none, and the words are dropped.
  if (l.Offset + l.GapEnd >= 1) words += ", background at the ends";
  return words;
}

std::vector<previewItem> previewItems(const app::app& a, const VideoInfo& src,
                                      const std::vector<screens::target>& targets, const std::string& stem) {
  struct key {
    screens::Size size;
    screens::Fit mode;
    std::string gaps;
    bool operator==(const key&) const = default;
  };
  std::vector<previewItem> items;
  std::vector<key> keys;  // keys[i] is the key of items[i]
  for (const auto& t : targets) {
    screens::Fit mode = ResolveMode(src, t.Size, t.Opt);
    if (mode == FitMode::Smart && !smartPlanFor(a, src, t.Size, t.Opt)) mode = FitMode::Center;
    // gapsKey gives equal text for the same columns, whichever side they were measured from.
    key k{t.Size, mode, screens::gapsKey(t.Size.W, t.Opt.Gaps)};
    size_t i = 0;
    while (i < keys.size() && !(keys[i] == k)) ++i;
    if (i == keys.size()) {
      previewItem it;
      it.Size = t.Size;
      it.Mode = mode;
      it.opt = t.Opt;
      // Must come before layoutWords, which reads the resolved mode from opt.Fit.
      it.opt.Fit = mode;
      it.Detail = layoutWords(src, t.Size, it.opt);
      const screens::Outputs out = screens::filesFor(stem, t).first;
      it.file = !out.H264.empty() ? out.H264 : !out.HAP.empty() ? out.HAP : out.ProRes;
      items.push_back(std::move(it));
      keys.push_back(std::move(k));
    }
    // For a new key, i equals the old size and so points at the item just added. The reference is
    // taken after push_back, which may move the items.
    previewItem& it = items[i];
    for (const auto& s : t.Screens) {
      const std::string label = s.Label();
      // Both sides are wrapped in separators so that whole names are compared: "Ribbon" is still
      // added after "MCG Ribbon".
      if (label.empty() || (", " + it.Label + ", ").find(", " + label + ", ") != std::string::npos) continue;
      if (!it.Label.empty()) it.Label += ", ";
      it.Label += label;
    }
  }
  return items;
}

}  // namespace media
