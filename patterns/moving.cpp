/*
 * Paints the moving test on packed RGB frames in two layers. setUpMoving divides the height into
 * three bands and renders the parts that stay the same, the bar period and the ruler strip, once
 * into the shared genState. It must therefore run before moving, which copies from both buffers
 * and computes only the diagonal lines afresh. movingTop then alters pixels already in the frame,
 * so it has to follow moving. Positions come straight from the frame number m, so frames can be
 * drawn in any order.
 */
#include "patterns/moving.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "media/probe.h"
#include "patterns/gen_state.h"

namespace patterns {

namespace {

size_t at(int64_t w, int64_t x, int64_t y) { return (static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 3; }

// Covers columns x0 up to but not including x1, clipped to the frame; a range wholly outside draws
// nothing.
void fillCols(uint8_t* rgb, int64_t w, int64_t h, int64_t x0, int64_t x1, media::Colour c) {
  x0 = std::max<int64_t>(x0, 0), x1 = std::min(x1, w);
  if (x0 >= x1) return;
  for (int64_t y = 0; y < h; ++y) fillRGB(rgb + at(w, x0, y), static_cast<size_t>(x1 - x0), c);
}

}  // namespace

std::vector<uint8_t> barPeriod(int64_t u) {
  static constexpr media::Colour kBars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                             {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
  std::vector<uint8_t> p(static_cast<size_t>(768 * u) * 3);
  uint8_t* o = p.data();
  for (const auto& c : kBars) fillRGB(o, static_cast<size_t>(32 * u), c), o += 32 * u * 3;
  // Equal red, green and blue bytes make a grey, so memset can fill a step. Bars, rising and
  // falling greys take 256u pixels each, 768u together.
  for (int v = 0; v < 256; ++v) std::memset(o, v, static_cast<size_t>(u) * 3), o += u * 3;
  for (int v = 255; v >= 0; --v) std::memset(o, v, static_cast<size_t>(u) * 3), o += u * 3;
  return p;
}

std::vector<uint8_t> rulerStrip(int64_t w, int64_t rh, int64_t h, const std::string& label, double fps,
                                screens::Size named) {
  const int64_t nw = named.W > 0 ? named.W : w, nh = named.H > 0 ? named.H : h;
  image img = blankImage(w, rh);
  const std::string sizeText = fmt::format("{}×{}  {}fps", nw, nh, media::fmtFPS(fps));
  const std::string centre = !label.empty() && nw > 2499 ? label + "  " + sizeText : sizeText;
  const std::string end = fmt::format("END {}", nw);
  // Where the named pixel v lies in the strip.
  auto at = [&](int64_t v) { return v * w / nw; };

  double s = std::min(60.0, 0.62 * double(rh));
  bool showCentre = true;
  std::shared_ptr<const media::Face> face;
  screens::Rect cBox, eBox;
  // Shrinks the type by 15% a round until the centre text clears the left edge and ends at least
  // 24 pixels before the END text. The floor of 6 makes the loop end: if the texts still collide
  // there, the centre text is dropped and the face refitted for the END text alone.
  for (;;) {
    face = monoFace(s);
    cBox = measure(*face, w / 2, rh / 2, 'c', centre);
    eBox = measure(*face, w - 10, rh / 2, 'r', end);
    if (cBox.left > 11 && eBox.left >= cBox.right + 24) break;
    if (s <= 6) {
      showCentre = false;
      face = fitFace(w - 20, {end}, std::min(60.0, 0.62 * double(rh)), 6).face;
      eBox = measure(*face, w - 10, rh / 2, 'r', end);
      break;
    }
    s = std::max(6.0, s * 0.85);
  }

  // Named pixels between numbers, doubled until the widest number fits between two of them in the
  // strip. With nw = 13408 drawn 1676 wide, 512 falls on column 64; if numberW is 70, the spacing
  // becomes 1024, at column 128.
  int64_t spacing = nw < 4000 ? 128 : 512;
  const int64_t numberW = media::textWidth(*face, std::to_string(nw)) + 16;
  while (spacing < nw && at(spacing) < numberW) spacing *= 2;

  // Short ticks first, so that where a shrunk strip puts ticks on one column the taller one shows.
  for (int64_t v = 0; v < nw; v += 8) fill(img, {at(v), 0, at(v) + 1, std::max<int64_t>(1, rh / 6)}, {120, 120, 120});
  for (int64_t v = 0; v < nw; v += 64) fill(img, {at(v), 0, at(v) + 1, rh / 2}, {200, 200, 200});
  for (int64_t v = 0; v < nw; v += spacing) fill(img, {at(v), 0, at(v) + 1, rh}, {255, 255, 255});
  if (rh > 8) {
    for (int64_t v = 0; v < nw; v += spacing) {
      const std::string t = std::to_string(v);
      const int64_t x = at(v) + (v == 0 ? 8 : 3);
      const screens::Rect box = grown(measure(*face, x, rh / 2, 'l', t), 8, 8);
      // Numbers too close to the centre or END text are left out, since the black boxes drawn
      // below could cut into them.
      if ((showCentre && overlaps(box, grown(cBox, 6, 6))) || overlaps(box, grown(eBox, 6, 6))) continue;
      text(img, *face, {255, 255, 255}, x, rh / 2, 'l', t);
    }
    if (showCentre) {
      fill(img, {cBox.left - 6, 1, cBox.right + 6, rh - 1}, {0, 0, 0});
      text(img, *face, {255, 210, 0}, w / 2, rh / 2, 'c', centre);
    }
    fill(img, {eBox.left - 6, 1, eBox.right + 6, rh - 1}, {0, 0, 0});
    text(img, *face, {255, 80, 80}, w - 10, rh / 2, 'r', end);
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * rh * 3);
  rgbaToRGB(img.Pix.data(), rgb.data(), static_cast<size_t>(w) * rh);
  return rgb;
}

// Needs the size, unit, label, fps and named size already set in g. A separator of u rows lies
// between bands, and the max calls keep the upper two at least one row high. With h = 80 and u = 1
// the bands are rows 2–23, 25–50 and 52–77.
void setUpMoving(genState& g) {
  const int64_t u = g.unit, h = g.h;
  g.a0 = u + 1;
  g.a1 = std::max<int64_t>(std::llround(0.3 * double(h)), u + 2);
  g.b0 = g.a1 + u;
  g.b1 = std::max<int64_t>(std::llround(0.64 * double(h)), g.b0 + 1);
  g.c0 = g.b1 + u;
  g.c1 = h - u - 1;
  // With h = 8 and u = 1, c0 and c1 both come to 6, which leaves no rows. Collapsing them onto b1
  // makes moving skip the lower separator and the lines.
  if (g.c0 >= g.c1) g.c0 = g.c1 = g.b1;
  g.bars = barPeriod(u);
  g.ruler = rulerStrip(g.w, g.b1 - g.b0, h, g.label, g.fps, g.named);
}

void moving(const genState& g, int64_t m, uint8_t* rgb) {
  const int64_t w = g.w, h = g.h, u = g.unit;
  std::memset(rgb, 0, static_cast<size_t>(w) * h * 3);
  auto rows = [&](int64_t y0, int64_t y1, media::Colour c) {
    for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y1, h); ++y) fillRGB(rgb + at(w, 0, y), w, c);
  };
  rows(g.a1, g.a1 + u, {90, 90, 90});
  if (g.c0 < g.c1) rows(g.b1, g.b1 + u, {90, 90, 90});

  // Bars: one row drawn from the period, copied to the band's other rows.
  const int64_t period = 768 * u;
  // The bars travel left at 200u pixels a second, 4 pixels a frame at u = 1 and 50 fps. Rounding
  // the whole distance, not a step per frame, keeps errors from adding up.
  const int64_t o = std::llround(200.0 * double(u) * double(m) / g.fps) % period;
  if (g.a0 < std::min(g.a1, h)) {
    uint8_t* first = rgb + at(w, 0, g.a0);
    for (int64_t x = 0; x < w;) {
      const int64_t from = (o + x) % period, n = std::min(period - from, w - x);
      std::memcpy(first + x * 3, g.bars.data() + from * 3, static_cast<size_t>(n) * 3);
      x += n;
    }
    for (int64_t y = g.a0 + 1; y < std::min(g.a1, h); ++y)
      std::memcpy(rgb + at(w, 0, y), first, static_cast<size_t>(w) * 3);
  }
  for (int64_t y = g.b0; y < std::min(g.b1, h); ++y)
    std::memcpy(rgb + at(w, 0, y), g.ruler.data() + at(w, 0, y - g.b0), static_cast<size_t>(w) * 3);

  // Lines: white where (y + x − q) mod 16u < 2u.
  const int64_t q = std::llround(100.0 * double(u) * double(m) / g.fps), P = 16 * u;
  for (int64_t y = g.c0; y < g.c1; ++y) {
    uint8_t* row = rgb + at(w, 0, y);
    // In C++ the remainder of a negative number is not positive, hence the added P. With q = 0, y
    // = 52 and u = 1 this gives 12.
    const int64_t start = ((q - y) % P + P) % P;  // the first x where the remainder is 0
    // Begins one line early so that a line cut by the left edge still shows: with u = 1 and start
    // = 15, the line at −1 paints column 0.
    for (int64_t x = start - P; x < w; x += P) {
      const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min(x + 2 * u, w);
      if (x0 < x1) std::memset(row + x0 * 3, 255, static_cast<size_t>(x1 - x0) * 3);
    }
  }
}

void movingTop(const genState& g, int64_t m, uint8_t* rgb) {
  const int64_t w = g.w, h = g.h, u = g.unit;
  const int64_t M = g.moveFrames;
  // Runs from column 0 on the first frame to w − 16u on the last, 13392 for w = 13408 and u = 1. A
  // single frame divides by 1 instead of 0 and stays at the left.
  const int64_t x0 = std::llround(double(m) * double(w - 16 * u) / double(std::max<int64_t>(M - 1, 1)));
  const int64_t from = std::max<int64_t>(x0, 0), to = std::min(x0 + 16 * u, w);
  for (int64_t y = 0; y < h && from < to; ++y) {
    uint8_t* p = rgb + at(w, from, y);
    for (int64_t i = 0; i < (to - from) * 3; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
  }
  const int64_t e = std::min(4 * u, w);
  // The end columns come after the inversion, which would change their colours, and before the
  // white lines, which have to stay on top.
  fillCols(rgb, w, h, 0, e, {0, 255, 0});
  fillCols(rgb, w, h, w - e, w, {255, 0, 0});
  fillRGB(rgb, static_cast<size_t>(w), {255, 255, 255});
  fillRGB(rgb + at(w, 0, h - 1), static_cast<size_t>(w), {255, 255, 255});
  // White side lines go on the edges of every run, whereas green and red mark only the frame's two
  // ends.
  for (const auto& r : g.secs) {
    fillCols(rgb, w, h, r.X, r.X + 1, {255, 255, 255});
    fillCols(rgb, w, h, r.X + r.W - 1, r.X + r.W, {255, 255, 255});
  }
}

}  // namespace patterns
