// The brand badge: the logo on a navy plate in any height, the lane a moving badge
// travels in and its starting point, and copying RGBA pictures into canvases.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "patterns/draw.h"
#include "screens/gaps.h"

namespace patterns {

using badgeImage = std::shared_ptr<const image>;

// Returns the embedded logo file's bytes.
std::string_view logoPNG();

// Returns the logo decoded once and cropped to its visible pixels; a transparent
// 1 × 1 picture when it cannot be decoded.
const image& brandLogo();
// Returns the logo decoded from png and cropped as brandLogo does.
image logoFrom(std::string_view png);

// Returns the badge of height H made with logo: the plate lw + 2g wide with the logo
// scaled to 0.7 H high on it.
image makeBadge(const image& logo, int64_t H);
// Returns the badge of height H with the brand logo, made once per height and shared.
badgeImage badgeOfHeight(int64_t H);

// Returns the badge for a picture h high; none below 16.
badgeImage brandBadge(int64_t h);
// Returns the badge, or a lower one no wider than largest; none when no height above 9 fits.
badgeImage narrowBadge(badgeImage b, int64_t largest);
// Returns narrowBadge(brandBadge(h), largest).
badgeImage fitBadge(int64_t h, int64_t largest);

struct badgeLane {
  int64_t top = 0, height = 0;
};
// Returns the lane of a moving badge in a w × h picture; none on ribbons under 40 high.
std::optional<badgeLane> brandLane(int64_t w, int64_t h);

// Returns where a moving badge starts: three quarters along the widest run, 8 pixels
// inside it, at the lane's top; none without a run at least twice the badge's width.
std::optional<point> badgeSpot(const badgeImage& badge, int64_t top, const std::vector<screens::segment>& runs);

// Copies every pixel of src, alpha included, to dst at (x, y), clipped to dst.
void pasteRGBA(image& dst, const image& src, int64_t x, int64_t y);

}  // namespace patterns
