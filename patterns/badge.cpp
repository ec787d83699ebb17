/*
 * Turns the embedded logo into badges of a requested height and works out where they go. The logo
 * is decoded and cropped once, then scaled onto a plate for each new height. Choosing a size by
 * picture height or by width limit ends in the same cache, so callers asking for equal heights
 * share one unchanging picture. The lane and spot functions only compute coordinates.
 */
#include "patterns/badge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "media/png.h"
#include "patterns/facts.h"
#include "patterns/maps.h"
#include "patterns/resample.h"

namespace patterns {

namespace {

constexpr media::Colour kPlate{11, 18, 48};

}  // namespace

image logoFrom(std::string_view png) {
  image transparent{1, 1, std::vector<uint8_t>(4, 0)};
  auto decoded = media::decodePNG(png);
  if (!decoded) return transparent;
  const image& img = *decoded;
  // Visible: alpha above 2048 on the 16-bit scale.
  int x0 = img.W, y0 = img.H, x1 = -1, y1 = -1;
  for (int y = 0; y < img.H; ++y)
    for (int x = 0; x < img.W; ++x)
      if (img.Pix[(static_cast<size_t>(y) * img.W + x) * 4 + 3] * 257 > 2048)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  // x1 is still -1 when no pixel was visible, and cropping would then give a negative size.
  if (x1 < 0) return transparent;
  image out{x1 - x0 + 1, y1 - y0 + 1, {}};
  out.Pix.resize(static_cast<size_t>(out.W) * out.H * 4);
  for (int y = 0; y < out.H; ++y)
    std::memcpy(&out.Pix[static_cast<size_t>(y) * out.W * 4], &img.Pix[(static_cast<size_t>(y + y0) * img.W + x0) * 4],
                static_cast<size_t>(out.W) * 4);
  return out;
}

const image& brandLogo() {
  static const image logo = logoFrom(logoPNG());
  return logo;
}

image makeBadge(const image& logo, int64_t H) {
  const int64_t lh = std::max<int64_t>(1, std::llround(0.7 * double(H)));
  const int64_t lw = std::max<int64_t>(1, int64_t(logo.W) * lh / std::max(1, logo.H));
  // For H = 40 the logo is 28 high and both margins are 6; for H = 16 it is 11 high with f = 2,
  // and the side margin is raised to 3.
  const int64_t f = (H - lh) / 2, g = std::max<int64_t>(f, 3);
  image plate = blankImage(lw + 2 * g, H);
  fill(plate, {0, 0, plate.W, plate.H}, kPlate);
  const image scaled = scaleCatmullRom(logo, static_cast<int>(lw), static_cast<int>(lh));
  for (int64_t y = 0; y < lh; ++y) {
    if (y + f < 0 || y + f >= H) continue;
    for (int64_t x = 0; x < lw; ++x) {
      const uint8_t* s = &scaled.Pix[(static_cast<size_t>(y) * lw + x) * 4];
      uint8_t* d = &plate.Pix[(static_cast<size_t>(y + f) * plate.W + x + g) * 4];
      // Blends by the logo's alpha, which must not be premultiplied; adding 127 rounds to the
      // nearest value. The plate's alpha stays as it was.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3]) + 127) / 255);
    }
  }
  return plate;
}

badgeImage badgeOfHeight(int64_t H) {
  static std::mutex mu;
  static std::map<int64_t, badgeImage> cache;
  std::lock_guard lock(mu);  // held for the build too, so one height is made once
  auto& b = cache[H];
  if (!b) b = std::make_shared<const image>(makeBadge(brandLogo(), H));
  return b;
}

badgeImage brandBadge(int64_t h) {
  if (h < 16) return nullptr;
  // A height of 48 loses 4 at top and bottom and gives 40; from 80 up the limit of 64 holds.
  if (h < 401) return badgeOfHeight(std::min<int64_t>(h - 2 * std::max<int64_t>(h / 10, 2), 64));
  // 1080 gives 90, 2160 is held at 160, and 401 is raised to 64.
  return badgeOfHeight(std::max<int64_t>(std::min<int64_t>(h / 12, 160), 64));
}

badgeImage narrowBadge(badgeImage b, int64_t largest) {
  if (!b || b->W <= largest) return b;
  // Starts at the proportional height and steps down, since rounding and the minimum margin can
  // leave that badge too wide. Each height tried stays in the cache.
  for (int64_t H = largest * b->H / b->W; H > 9; --H)
    if (badgeImage smaller = badgeOfHeight(H); smaller->W <= largest) return smaller;
  return nullptr;
}

badgeImage fitBadge(int64_t h, int64_t largest) { return narrowBadge(brandBadge(h), largest); }

std::optional<badgeLane> brandLane(int64_t w, int64_t h) {
  const int64_t u = unitOf(w, h);
  if (isTall(w, h)) {
    const int64_t height = std::min<int64_t>(std::max<int64_t>(std::min(w, h) / 20, 14), 160);
    return badgeLane{h - std::max(2 * u, height / 4) - height, height};
  }
  if (h < 40) return std::nullopt;
  // 80 gives a lane 20 high, and heights from 40 to 43 give 10.
  const int64_t height = std::min<int64_t>(h > 43 ? h / 4 : 10, 40);
  return badgeLane{h - 2 * u - height, height};
}

std::optional<point> badgeSpot(const badgeImage& badge, int64_t top, const std::vector<screens::segment>& runs) {
  const screens::segment* run = widestRun(runs);
  if (!badge || !run || run->W < 2 * badge->W) return std::nullopt;
  const int64_t X = run->X, W = run->W, bw = badge->W;
  // In a run from 0 to 200 a badge 100 wide would start at 100, but is held at 92.
  return point{std::max(X + 8, std::min(X + W - bw - 8, X + 3 * W / 4 - bw / 2)), top};
}

void pasteRGBA(image& dst, const image& src, int64_t x, int64_t y) {
  const int64_t x0 = std::max<int64_t>(x, 0), x1 = std::min<int64_t>(x + src.W, dst.W);
  const int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(y + src.H, dst.H);
  // Without overlapping columns the copy length below would be negative; missing rows simply end
  // the loop.
  if (x0 >= x1) return;
  for (int64_t row = y0; row < y1; ++row)
    std::memcpy(&dst.Pix[(static_cast<size_t>(row) * dst.W + x0) * 4],
                &src.Pix[(static_cast<size_t>(row - y) * src.W + (x0 - x)) * 4], static_cast<size_t>(x1 - x0) * 4);
}

}  // namespace patterns
