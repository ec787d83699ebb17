/*
 * Checks badge sizes, plate pixels, width limits, lanes and starting points, then the plans
 * planPatternGen builds with them and the resampler that scales the logo. Many expected numbers
 * are literal results of the size formulas in badge.cpp, so changing a margin or limit there means
 * changing them here too. Badges come from a cache that lasts for the whole process, which is why
 * some checks compare pointers rather than pixels.
 */
#include "patterns/badge.h"

#include <gtest/gtest.h>

#include "patterns/gen.h"
#include "patterns/resample.h"

namespace patterns {
namespace {

using rgba4 = std::array<uint8_t, 4>;

rgba4 px(const image& img, int x, int y) {
  const uint8_t* p = &img.Pix[(static_cast<size_t>(y) * img.W + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(Badge, HeightsForPictureHeights) {
  // A wanted height of 0 stands for no badge. The pairs sit on both sides of the limits: 15 is
  // just too low, 80 and 400 both reach 64, and 2160 / 12 = 180 is cut to 160.
  const std::pair<int64_t, int64_t> cases[] = {{15, 0},   {16, 12},   {48, 40},   {80, 64},
                                               {400, 64}, {1080, 90}, {2160, 160}};
  for (auto [h, want] : cases) {
    auto b = brandBadge(h);
    EXPECT_EQ(b ? b->H : 0, want) << h;
  }
}

TEST(Badge, PlateAndLogo) {
  const image& logo = brandLogo();
  ASSERT_GT(logo.W, 4 * logo.H);  // a wide word mark, cropped to its visible pixels
  auto b = badgeOfHeight(40);
  EXPECT_EQ(badgeOfHeight(40), b);  // made once per height
  // 0.7 × 40 = 28 for the logo, which leaves (40 - 28) / 2 = 6 on each side.
  const int64_t lh = 28, lw = logo.W * lh / logo.H, f = 6;
  EXPECT_EQ(b->W, lw + 2 * f);
  EXPECT_EQ(px(*b, 0, 0), (rgba4{11, 18, 48, 255}));
  EXPECT_EQ(px(*b, b->W - 1, 39), (rgba4{11, 18, 48, 255}));
  // The plate's red is only 11, so a red above 150 must come from the logo; a tenth of its area is
  // enough to show it was drawn.
  int bright = 0;
  for (int y = f; y < f + lh; ++y)
    for (int x = f; x < f + lw; ++x) bright += px(*b, x, y)[0] > 150;
  EXPECT_GT(bright, lw * lh / 10);

  // A logo that does not decode leaves plain navy badges: a transparent 1 × 1 logo
  // scaled to 14 × 14 with 3 px margins.
  const image none = logoFrom("not a png");
  EXPECT_EQ(none.W, 1);
  const image plain = makeBadge(none, 20);
  EXPECT_EQ(plain.W, 14 + 2 * 3);
  // Row 10 crosses the logo area, rows 3 to 16, so this also shows that zero alpha leaves the
  // plate's colour unchanged.
  for (int x = 0; x < plain.W; ++x) EXPECT_EQ(px(plain, x, 10), (rgba4{11, 18, 48, 255}));
}

TEST(Badge, NarrowedToAWidth) {
  auto b = badgeOfHeight(64);
  EXPECT_EQ(narrowBadge(b, b->W), b);
  auto n = narrowBadge(b, b->W / 2);
  ASSERT_TRUE(n);
  EXPECT_LE(n->W, b->W / 2);
  // A limit of 0 makes the starting height 0, so no smaller badge is tried.
  EXPECT_FALSE(narrowBadge(b, 0));
  // Height 10 is the lowest one tried, so a limit one pixel below its width leaves nothing.
  EXPECT_FALSE(narrowBadge(b, badgeOfHeight(10)->W - 1));
  EXPECT_FALSE(narrowBadge(nullptr, 1000));
}

// For 80 high the lane is 80 / 4 = 20, and 2 below it puts the top at 58. The 1920 × 1080 picture
// takes the tall branch: 1080 / 20 = 54, with a gap of 54 / 4 = 13, so the top is 1013.
TEST(Badge, Lanes) {
  struct {
    int64_t w, h;
    bool found;
    int64_t top, height;
  } cases[] = {{13408, 80, true, 58, 20},
               {13408, 48, true, 34, 12},
               {2000, 40, true, 28, 10},
               {1920, 1080, true, 1013, 54},
               {2000, 39, false, 0, 0}};
  for (const auto& c : cases) {
    auto lane = brandLane(c.w, c.h);
    ASSERT_EQ(bool(lane), c.found) << c.w << "x" << c.h;
    if (!lane) continue;
    EXPECT_EQ(lane->top, c.top) << c.w << "x" << c.h;
    EXPECT_EQ(lane->height, c.height) << c.w << "x" << c.h;
  }
}

TEST(Badge, SpotInTheWidestRun) {
  auto b = std::make_shared<const image>(blankImage(100, 20));
  // Three quarters along the wider second run, less half the badge.
  EXPECT_EQ(badgeSpot(b, 58, {{0, 150}, {200, 400}}), (point{200 + 300 - 50, 58}));
  EXPECT_EQ(badgeSpot(b, 58, {{0, 200}}), (point{92, 58}));  // kept 8 px inside the end
  // One pixel short of twice the badge's width.
  EXPECT_FALSE(badgeSpot(b, 58, {{0, 199}}));
  EXPECT_FALSE(badgeSpot(nullptr, 58, {{0, 1000}}));
}

TEST(Badge, ChosenPerPattern) {
  auto gen = [](int64_t w, int64_t h, Pattern p) { return planPatternGen(w, h, 50, 2, *norm(p), {}); };
  auto ribbon = gen(13408, 80, {.Kind = "grey"});
  EXPECT_TRUE(ribbon.hasBadge);
  // The same top and height as the lane for 13408 × 80.
  EXPECT_EQ(ribbon.badgeAt.y, 58);
  EXPECT_EQ(ribbon.badge->H, 20);
  EXPECT_FALSE(ribbon.logoCard);

  auto low = gen(2000, 39, {.Kind = "grey"});  // no lane: the end card
  EXPECT_FALSE(low.hasBadge);
  EXPECT_TRUE(low.logoCard);
  EXPECT_EQ(low.badge->H, 39 - 2 * 3);

  auto narrow = gen(640, 80, {.Kind = "grey"});
  EXPECT_TRUE(narrow.hasBadge);

  EXPECT_FALSE(gen(13408, 80, {.Kind = "grey", .NoBadge = true}).badge);
  EXPECT_FALSE(gen(13408, 80, {.Kind = "deadpixel"}).badge);
  auto slate = gen(13408, 80, {.Kind = "slate"});
  // A slate still carries a badge, but not a moving one; its height is 80 - 2 × 8 = 64.
  EXPECT_FALSE(slate.hasBadge);
  EXPECT_EQ(slate.badge->H, 64);
}

TEST(Resample, PremultipliedAndWidened) {
  // A transparent red pixel beside opaque white lends no red to the edge.
  image src{4, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}};
  image big = scaleCatmullRom(src, 16, 1);
  for (int x = 0; x < 16; ++x) {
    const auto p = px(big, x, 0);
    // Green tells the two apart: 0 in the hidden red pixel, 255 in the white ones. Fully
    // transparent results are skipped, as their colour isn't seen.
    if (p[3] > 0) { EXPECT_GE(p[1], 250) << x; }
  }
  // Shrinking a one-pixel checker by 4 gives flat grey, not an alias of the checker.
  image checker{32, 32, std::vector<uint8_t>(32 * 32 * 4, 255)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if ((x + y) % 2)
        checker.Pix[(y * 32 + x) * 4] = checker.Pix[(y * 32 + x) * 4 + 1] = checker.Pix[(y * 32 + x) * 4 + 2] = 0;
  // Each 4 × 4 block holds eight black and eight white pixels, a mean of 127.5; the tolerance of 6
  // leaves room for the filter's effect at the borders.
  image small = scaleCatmullRom(checker, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(px(small, x, y)[0], 128, 6) << x << "," << y;
}

}  // namespace
}  // namespace patterns
