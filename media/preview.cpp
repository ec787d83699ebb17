#include "media/preview.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

constexpr int64_t kCaption = 28;     // the caption band above the ribbon
constexpr int64_t kStripGap = 6;     // between the strip and the first row
constexpr int64_t kRowGap = 2;       // between rows
constexpr int64_t kFirstY = 40;      // the first block's top line
constexpr int64_t kBlockGap = 14;    // between blocks
constexpr int64_t kBottom = 1072;    // a block may reach down to here
constexpr int64_t kTallest = 1032;   // a block is shrunk until it is at most this tall

// Returns the nearest even number to x (halves away from zero), at least 2.
int64_t evenAtLeast2(double x) { return std::max<int64_t>(2, 2 * static_cast<int64_t>(std::round(x / 2))); }

}  // namespace

pvGeometry previewItem::geometry() const {
  pvGeometry g{Size.W, Size.H, 0, 0};
  if (Scale < 1) {
    g.W = evenAtLeast2(Scale * static_cast<double>(Size.W));
    g.H = evenAtLeast2(Scale * static_cast<double>(Size.H));
  }
  g.Rows = (g.W + kPageW - 1) / kPageW;
  if (g.W > kPageW)
    g.Strip = std::min(g.H, std::max<int64_t>(8, evenAtLeast2(double(kPageW) * double(g.H) / double(g.W))));
  return g;
}

int64_t previewItem::height() const {
  const pvGeometry g = geometry();
  const int64_t rows = g.Rows * (g.H + kRowGap);
  return g.Strip > 0 ? rows + g.Strip + kCaption + kStripGap - kRowGap : rows + kCaption - kRowGap;
}

std::pair<std::optional<pvRect>, std::vector<pvRect>> previewItem::rects() const {
  const pvGeometry g = geometry();
  std::optional<pvRect> strip;
  int64_t top = Y + kCaption;
  if (g.Strip > 0) {
    strip = pvRect{0, top, kPageW, g.Strip, 0};
    top += g.Strip + kStripGap;
  }
  // Centred, on an even column so chroma-subsampled video keeps its pixel pairs.
  const int64_t x = g.W < kPageW ? (kPageW - g.W) / 2 / 2 * 2 : 0;
  std::vector<pvRect> rows;
  for (int64_t j = 0; j < g.Rows; ++j)
    rows.push_back({x, top + j * (g.H + kRowGap), std::min<int64_t>(kPageW, g.W - kPageW * j), g.H, kPageW * j});
  return {strip, rows};
}

core::json::Value toJSON(const previewItem& it) {
  return core::json::Writer()
      .put("size", it.Size)
      .put("mode", it.Mode)
      .put("label", it.Label)
      .put("detail", it.Detail)
      .put("scale", it.Scale)
      .put("page", it.Page)
      .put("y", it.Y)
      .done();
}

int64_t layoutPreview(std::vector<previewItem>& items) {
  int64_t y = kFirstY, page = 0;
  for (auto& it : items) {
    it.Scale = 1;
    while (it.height() > kTallest && it.Scale > 0.05) it.Scale -= 0.02;
    const int64_t h = it.height();
    if (y > kFirstY && y + h > kBottom) {
      ++page;
      y = kFirstY;
    }
    it.Page = page;
    it.Y = y;
    y += h + kBlockGap;
  }
  return page + 1;
}

}  // namespace media
