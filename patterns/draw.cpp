/*
 * Paints into RGBA byte buffers and converts them to packed RGB. Text goes from a size search to a
 * box to pixels: fitFace tries faces from monoFace's cache, measure places a line, and text draws
 * on the baseline that this box implies. Rectangles are half-open, with right and bottom one past
 * the last pixel, which the clipping and the overlap test rely on. fill, blend and pasteIntoRGB
 * clip to their target, while fillRGB and rgbaToRGB write exactly the pixel count they are given.
 */
#include "patterns/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace patterns {

image blankImage(int64_t w, int64_t h) {
  image img{static_cast<int>(w), static_cast<int>(h), {}};
  img.Pix.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  // The zero fill leaves alpha at 0 too, so the fourth byte of each pixel is raised to 255
  // afterwards.
  for (size_t i = 3; i < img.Pix.size(); i += 4) img.Pix[i] = 255;
  return img;
}

std::shared_ptr<const media::Face> monoFace(double size) {
  static std::mutex mu;
  static std::map<int, std::shared_ptr<const media::Face>> faces;
  // The cache is keyed by the rounded size, so 11.6 and 12.4 share the 12 pixel face.
  const int px = static_cast<int>(std::lround(std::max(6.0, size)));
  // The lock is held while a face is made, so two threads asking for the same new size cannot both
  // build it.
  std::lock_guard lock(mu);
  auto& f = faces[px];
  if (!f) f = media::makeFace(media::Font::MonoBold, px);
  return f;
}

fittedFace fitFace(int64_t largest, const std::vector<std::string>& lines, double size, double least) {
  double s = std::max(size, least);
  for (;;) {
    auto face = monoFace(s);
    int64_t widest = 0;
    for (const auto& l : lines) widest = std::max<int64_t>(widest, media::textWidth(*face, l));
    if (widest <= largest) return {face, true, s};
    if (s <= least) return {face, false, least};
    // Clamping to least makes the last try exactly that size, which ends the loop: from 20 with
    // least 18 it tries 20, 18.4 and 18.
    s = std::max(s * 0.92, least);
  }
}

screens::Rect measure(const media::Face& face, int64_t x, int64_t y, char align, const std::string& line) {
  const int64_t width = media::textWidth(face, line);
  const int64_t left = align == 'c' ? x - width / 2 : align == 'r' ? x - width : x;
  const auto m = media::metricsOf(face);
  // Puts the middle of ascent plus descent on y: with ascent 10 and descent 4 the baseline is y +
  // 3 and the box runs from y - 7 to y + 7.
  const int64_t baseline = y + (m.ascent - m.descent) / 2;
  return {left, baseline - m.ascent, left + width, baseline + m.descent};
}

screens::Rect text(image& img, const media::Face& face, media::Colour c, int64_t x, int64_t y, char align,
                   const std::string& line) {
  const screens::Rect box = measure(face, x, y, align, line);
  const int64_t baseline = box.top + media::metricsOf(face).ascent;
  media::drawText({img.Pix.data(), img.W, img.H, 4}, face, c, static_cast<int>(box.left), static_cast<int>(baseline),
                  line);
  return box;
}

screens::Rect grown(const screens::Rect& r, int64_t dx, int64_t dy) {
  return {r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

bool overlaps(const screens::Rect& a, const screens::Rect& b) {
  // Strict comparisons: boxes that only touch along an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void fill(image& img, const screens::Rect& r, media::Colour c) {
  const int64_t x0 = std::max<int64_t>(r.left, 0), x1 = std::min<int64_t>(r.right, img.W);
  const int64_t y0 = std::max<int64_t>(r.top, 0), y1 = std::min<int64_t>(r.bottom, img.H);
  // Nothing is left after clipping; returning here keeps the pointer and the unsigned spans below
  // from being formed out of reversed bounds.
  if (x0 >= x1 || y0 >= y1) return;
  const uint8_t px[4] = {c.R, c.G, c.B, 255};
  uint8_t* first = img.Pix.data() + (static_cast<size_t>(y0) * img.W + x0) * 4;
  for (int64_t x = 0; x < x1 - x0; ++x) std::memcpy(first + x * 4, px, 4);
  const size_t span = static_cast<size_t>(x1 - x0) * 4, stride = static_cast<size_t>(img.W) * 4;
  // Only the top row is set pixel by pixel; the rows below are copies of it.
  for (int64_t y = y0 + 1; y < y1; ++y) std::memcpy(first + (y - y0) * stride, first, span);
}

void blend(image& img, int64_t x, int64_t y, media::Colour c, int alpha) {
  if (x < 0 || y < 0 || x >= img.W || y >= img.H) return;
  uint8_t* p = img.Pix.data() + (static_cast<size_t>(y) * img.W + x) * 4;
  const int a = std::clamp(alpha, 0, 255);
  // Integer mix, rounded down: 200 at alpha 128 over 100 gives 38300 / 255 = 150.
  p[0] = static_cast<uint8_t>((c.R * a + p[0] * (255 - a)) / 255);
  p[1] = static_cast<uint8_t>((c.G * a + p[1] * (255 - a)) / 255);
  p[2] = static_cast<uint8_t>((c.B * a + p[2] * (255 - a)) / 255);
  p[3] = 255;
}

void pasteIntoRGB(uint8_t* rgb, int64_t w, int64_t h, const image& src, int64_t x, int64_t y) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + src.W, w);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + src.H, h);
  // A reversed column range would wrap to a huge size_t count; a reversed row range merely skips
  // the loop.
  if (x0 >= x1) return;
  for (int64_t row = y0; row < y1; ++row)
    rgbaToRGB(src.Pix.data() + (static_cast<size_t>(row - y) * src.W + (x0 - x)) * 4,
              rgb + (static_cast<size_t>(row) * w + x0) * 3, static_cast<size_t>(x1 - x0));
}

void fillRGB(uint8_t* rgb, size_t n, media::Colour c) {
  if (n == 0) return;
  // Equal channels make one repeated byte, so a plain memset does.
  if (c.R == c.G && c.G == c.B) {
    std::memset(rgb, c.R, n * 3);
    return;
  }
  rgb[0] = c.R, rgb[1] = c.G, rgb[2] = c.B;
  // Doubling copies run at memcpy speed for any size.
  size_t done = 3;
  const size_t total = n * 3;
  while (done < total) {
    // Copying at most what is already written keeps source and target apart: 5 pixels grow from 3
    // to 6 to 12 to 15 bytes.
    const size_t k = std::min(done, total - done);
    std::memcpy(rgb + done, rgb, k);
    done += k;
  }
}

void rgbaToRGB(const uint8_t* rgba, uint8_t* rgb, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    rgb[0] = rgba[0];
    rgb[1] = rgba[1];
    rgb[2] = rgba[2];
    rgb += 3;
    rgba += 4;
  }
}

}  // namespace patterns
