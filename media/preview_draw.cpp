/*
 * Draws the fixed parts of a preview page and supplies the pixel helpers that fill in the ribbons.
 * previewBase expects items that have already been laid out, since it places captions by their
 * Page and Y. On each text line the right-hand text is drawn first, and its width decides how much
 * room the left-hand text gets. shrinkRGB and pasteRGB then work on packed RGB buffers and know
 * nothing of items.
 */
#include "media/preview.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

namespace media {

namespace {

constexpr std::string_view kHeaderNote = "1:1 pixels, long ribbons cut into 1920 px rows";
constexpr int kRight = 1904;  // right-aligned texts end here
constexpr int kLeft = 16;

// Draws text so that it ends at x kRight; returns its width.
int drawRight(rgbaImage& img, const Face& face, Colour c, int y, const std::string& text) {
  const int w = textWidth(face, text);
  drawText(canvasOf(img), face, c, kRight - w, y, text);
  return w;
}

}  // namespace

std::shared_ptr<const Face> pvFace(bool bold, int size) { return makeFace(bold ? Font::SansBold : Font::Sans, size); }

const pvFonts& pvLoadFonts() {
  static std::once_flag once;
  static pvFonts fonts;
  // call_once makes other tasks wait until the faces are complete; afterwards they are only read.
  std::call_once(once, [] { fonts = {pvFace(true, 22), pvFace(true, 19), pvFace(false, 17)}; });
  return fonts;
}

std::string pvHeaderNote(int64_t p, int64_t n, const std::string& note) {
  std::string header(kHeaderNote);
  // Pages count from 0 inside and from 1 in the text, so p = 0 of 3 reads "Page 1 of 3".
  if (n > 1) header = fmt::format("Page {} of {}  ·  {}", p + 1, n, header);
  if (!note.empty()) header = note + "  ·  " + header;
  return header;
}

std::string pvDetailText(const previewItem& it) {
  if (it.Scale >= 1) return it.Detail;
  // A scale of 0.5 reads "(shown at 50%)"; rounding hides the residue of repeated 0.02 steps.
  return fmt::format("{} (shown at {}%)", it.Detail, static_cast<int64_t>(std::round(it.Scale * 100)));
}

rgbaImage previewBase(const std::vector<previewItem>& items, int64_t p, int64_t n, const std::string& title,
                      const std::string& note) {
  const pvFonts& f = pvLoadFonts();
  rgbaImage img{kPageW, kPageH, std::vector<uint8_t>(size_t(kPageW) * kPageH * 4)};
  for (size_t i = 0; i < img.Pix.size(); i += 4) {
    img.Pix[i] = kPageBackground.R;
    img.Pix[i + 1] = kPageBackground.G;
    img.Pix[i + 2] = kPageBackground.B;
    img.Pix[i + 3] = 255;
  }

  const int headerW = drawRight(img, *f.Text, kGreyText, 27, pvHeaderNote(p, n, note));
  // The title starts at 16 and may be 1856 - headerW wide, which leaves at least 32 pixels before
  // the header note.
  drawText(canvasOf(img), *f.Title, kLightText, kLeft, 28, fitText(*f.Title, title, 1856 - headerW));

  for (const auto& it : items) {
    if (it.Page != p) continue;
    // Puts the text inside the 28-pixel caption band, above the strip or first row.
    const int y = static_cast<int>(it.Y) + 20;
    const int detailW = drawRight(img, *f.Text, kGreyText, y, pvDetailText(it));
    const int r = drawText(canvasOf(img), *f.Size, kLightText, kLeft, y, fmt::format("{} × {}", it.Size.W, it.Size.H));
    // The label starts 14 pixels after the size text. Its limit of 1850 - detailW - r keeps 40
    // pixels free before the detail text, which starts at 1904 - detailW.
    if (!it.Label.empty())
      drawText(canvasOf(img), *f.Text, kGreyText, r + 14, y, fitText(*f.Text, it.Label, 1850 - detailW - r));
  }
  return img;
}

void pasteRGB(rgbaImage& img, const std::vector<uint8_t>& rgb, int64_t rowLen, int64_t srcX, int64_t w, int64_t h,
              int64_t x, int64_t y) {
  for (int64_t r = 0; r < h; ++r) {
    // The source has 3 bytes a pixel and the page 4, so the two pointers step differently.
    const uint8_t* s = rgb.data() + (r * rowLen + srcX) * 3;
    uint8_t* d = img.Pix.data() + ((y + r) * img.W + x) * 4;
    for (int64_t c = 0; c < w; ++c, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  }
}

namespace {

// Returns, for each of n2 output cells, the range [lo, hi) of the n source indices it
// averages: at least one, never past n.
std::vector<std::pair<int64_t, int64_t>> cells(int64_t n, int64_t n2) {
  std::vector<std::pair<int64_t, int64_t>> out(static_cast<size_t>(n2));
  for (int64_t i = 0; i < n2; ++i) {
    // 5 sources into 2 cells give [0, 2) and [2, 5), with no gap or overlap. When stretching, 2
    // into 3 give [0, 1), [0, 1) and [1, 2): the lo + 1 keeps a cell from being empty, which would
    // divide by zero later. n must be at least 1.
    const int64_t lo = n * i / n2;
    out[size_t(i)] = {lo, std::min(n, std::max(n * (i + 1) / n2, lo + 1))};
  }
  return out;
}

}  // namespace

std::vector<uint8_t> shrinkRGB(const std::vector<uint8_t>& rgb, int64_t w, int64_t h, int64_t w2, int64_t h2) {
  if (w == w2 && h == h2) return rgb;
  const auto rows = cells(h, h2), cols = cells(w, w2);
  std::vector<uint8_t> out(size_t(w2 * h2 * 3));
  std::vector<uint32_t> acc(size_t(w * 3));  // one cell row's column sums
  for (int64_t i = 0; i < h2; ++i) {
    const auto [r0, r1] = rows[size_t(i)];
    std::fill(acc.begin(), acc.end(), 0);
    // Rows are summed into acc once per output row, and the cells below then add up only columns.
    // A 32-bit sum has room for over 16 million rows of 255.
    for (int64_t r = r0; r < r1; ++r) {
      const uint8_t* s = rgb.data() + r * w * 3;
      for (int64_t k = 0; k < w * 3; ++k) acc[size_t(k)] += s[k];
    }
    uint8_t* d = out.data() + i * w2 * 3;
    for (int64_t j = 0; j < w2; ++j) {
      const auto [c0, c1] = cols[size_t(j)];
      const uint64_t count = static_cast<uint64_t>((r1 - r0) * (c1 - c0));
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t c = c0; c < c1; ++c)
        for (int k = 0; k < 3; ++k) sum[k] += acc[size_t(c * 3 + k)];
      // Adding half the count rounds to the nearest value: a sum of 5 over 2 pixels gives (5 + 1)
      // / 2 = 3, not 2.
      for (int k = 0; k < 3; ++k) d[j * 3 + k] = static_cast<uint8_t>((sum[k] + count / 2) / count);
    }
  }
  return out;
}

}  // namespace media
