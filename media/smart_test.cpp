/*
 * Tests the planning itself on frames drawn in memory: pixel functions such as logos and busy are
 * turned into equal frames, planSmartFrames makes a plan from them, and the tests compare its
 * column map. Both drawings repeat every 200 px, mostly over 600 columns, so the expected copies
 * and leftovers can be counted by hand. spreadGaps and smoothProfile are also called directly with
 * small lists, and the wording of Describe is checked on bare plans too.
 */
#include "media/smart.h"

#include <functional>
#include <numeric>

#include <gtest/gtest.h>

namespace media {
namespace {

struct rgb {
  uint8_t r, g, b;
};

// Makes `count` equal frames of w × h from a pixel function.
std::vector<Frame> frames(int w, int h, const std::function<rgb(int x, int y)>& px, int count = 4) {
  Frame f(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rgb c = px(x, y);
      uint8_t* p = &f[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = c.r, p[1] = c.g, p[2] = c.b;
    }
  return std::vector<Frame>(count, f);
}

// A 200 px repeat: a textured logo over columns [from, from + width) of each repeat,
// rows 20 to 39, on a plain background elsewhere.
rgb logos(int x, int y, int from = 60, int width = 80) {
  // u is the column within the logo, negative to the left of it. Red grows with u, so no two logo
  // columns look alike, and it reaches 150 + 99 = 249 for the widest logo used here, still within
  // a byte.
  int u = x % 200 - from;
  if (u >= 0 && u < width && y >= 20 && y < 40)
    return {static_cast<uint8_t>(150 + u), static_cast<uint8_t>(200 - 2 * (y - 20)), 90};
  // Blue 80 occurs only in the background, as the logo has 90; StretchesAGradientBackground relies
  // on this to recolour the background alone.
  return {40, 60, 80};
}

// A 200 px repeat with no plain column: a sawtooth, every other row brighter.
rgb busy(int x, int y) {
  uint8_t v = static_cast<uint8_t>(40 + x % 200 + (y % 2) * 20);
  return {v, v, v};
}

std::vector<int32_t> iota(int n) {
  std::vector<int32_t> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

TEST(PlanSmartFrames, RefusesWhatItCannotPlan) {
  // In the "too small" case, going from 600 to 200 takes out two repeats: 204 + 400 = 604, beyond
  // column 600. In the last case 1090 is 90 px more than 600 + 2 × 200, and busy has no plain
  // column to take them, so the whole width would have to be resized by 9 %.
  struct {
    const char* name;
    std::vector<Frame> f;
    int w, h, outW;
    const char* want;
  } cases[] = {
      {"no frames", {}, 600, 60, 1000, "couldn't read the video"},
      {"too narrow", frames(450, 100, [](int x, int y) { return logos(x, y); }), 450, 100, 900,
       "this video is too narrow to extend smartly"},
      {"flat",
       frames(600, 60,
              [](int, int) {
                return rgb{30, 90, 200};
              }),
       600, 60, 1000, "this video's artwork doesn't repeat across its width, so it can't be extended smartly"},
      // The quiet cut lies at 204, so taking out two repeats would pass the right edge.
      {"too small", frames(600, 60, [](int x, int y) { return logos(x, y, 100, 100); }), 600, 60, 200,
       "output is too small to rearrange this video"},
      {"9 % resampling", frames(600, 60, busy), 600, 60, 1090, "the artwork doesn't divide well into this width"},
  };
  for (auto& c : cases) {
    auto plan = planSmartFrames(c.f, c.w, c.h, c.outW);
    ASSERT_FALSE(plan) << c.name;
    EXPECT_EQ(plan.error().message, c.want) << c.name;
  }
}

TEST(PlanSmartFrames, AddsWholeRepeatsAtTheQuietCut) {
  auto f = frames(600, 60, [](int x, int y) { return logos(x, y); });
  auto plan = planSmartFrames(f, 600, 60, 1000);
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->Period, 200);  // 400 repeats as well; the shortest wins
  EXPECT_EQ(plan->Copies, 2);
  EXPECT_EQ(plan->Residual, 0);
  EXPECT_FALSE(plan->Resampled);
  EXPECT_FALSE(plan->Gradient);
  // The cut runs from the first quiet column right of the middle's window (144) to 344.
  std::vector<int32_t> want;
  // The logo covers columns 60 to 139 of each repeat, so 144 lies in plain background. The 200
  // columns from there are written once for the source and twice as copies: 144 + 3 × 200 + 256 =
  // 1000. Column 343 is followed by 144 or 344, which hold the same picture, so the seams don't
  // show.
  for (int c = 0; c < 144; ++c) want.push_back(c);
  for (int i = 0; i < 3; ++i)
    for (int c = 144; c < 344; ++c) want.push_back(c);
  for (int c = 344; c < 600; ++c) want.push_back(c);
  EXPECT_EQ(plan->m0, want);
  EXPECT_EQ(plan->m1, want);
  EXPECT_EQ(plan->fr, std::vector<float>(1000, 0.f));
  EXPECT_EQ(plan->gm.size(), 3000u);
  EXPECT_EQ(plan->denB.size(), 1000u);
  EXPECT_EQ(plan->Describe(), "Smart extend: artwork repeats every 200px, 2 more repeats added in the middle");
}

TEST(PlanSmartFrames, SameWidthKeepsTheSource) {
  auto f = frames(600, 60, [](int x, int y) { return logos(x, y); });
  auto plan = planSmartFrames(f, 600, 60, 600);
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->Copies, 0);
  EXPECT_EQ(plan->Residual, 0);
  EXPECT_EQ(plan->m0, iota(600));
  EXPECT_EQ(plan->m1, iota(600));
  EXPECT_EQ(plan->Describe(), "Smart extend: artwork repeats every 200px");
}

TEST(PlanSmartFrames, SpreadsTheLeftoverOverPlainColumns) {
  auto f = frames(600, 60, [](int x, int y) { return logos(x, y); });
  auto plan = planSmartFrames(f, 600, 60, 1010);
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->Copies, 2);
  EXPECT_EQ(plan->Residual, 10);
  EXPECT_FALSE(plan->Resampled);
  EXPECT_EQ(plan->m0.size(), 1010u);
  // The 10 px beyond 600 + 2 × 200 are whole columns used twice, not blended ones, so both maps
  // agree and the weights stay 0.
  EXPECT_EQ(plan->m0, plan->m1);
  EXPECT_EQ(plan->fr, std::vector<float>(1010, 0.f));
  EXPECT_EQ(plan->Describe(),
            "Smart extend: artwork repeats every 200px, 2 more repeats added in the middle, 10px extra spread across "
            "the gaps");

  auto narrower = planSmartFrames(f, 600, 60, 590);
  ASSERT_TRUE(narrower) << narrower.error().message;
  // 590 is nearer to 600 than to 400, so no repeat is taken out and 10 plain columns go instead.
  EXPECT_EQ(narrower->Residual, -10);
  EXPECT_EQ(narrower->Describe(), "Smart extend: artwork repeats every 200px, gaps tightened by 10px in total");
}

TEST(PlanSmartFrames, ResamplesWhatPlainColumnsCannotTake) {
  auto f = frames(600, 60, busy);
  // With no plain column to double, the list of 1000 columns, already holding its two copies, is
  // resized to 1005.
  auto plan = planSmartFrames(f, 600, 60, 1005);
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->Residual, 5);
  EXPECT_TRUE(plan->Resampled);
  ASSERT_EQ(plan->m0.size(), 1005u);
  // pos = 999 × x / 1004: the ends map to the list's ends, the blend weight is the fraction.
  EXPECT_EQ(plan->m0[0], 0);
  EXPECT_EQ(plan->m0[1004], 599);
  EXPECT_EQ(plan->m1[1004], 599);
  // At x = 1 the position is about 0.995: m0 is still the first column, but nearly the whole
  // weight lies on m1.
  EXPECT_FLOAT_EQ(plan->fr[1], static_cast<float>(999.0 / 1004.0));
  EXPECT_NE(plan->Describe().find(", resized 0.5% to fit exactly"), std::string::npos) << plan->Describe();
}

TEST(PlanSmartFrames, StretchesAGradientBackground) {
  auto f = frames(600, 60, [](int x, int y) {
    rgb c = logos(x, y);
    if (c.b == 80) c.r = static_cast<uint8_t>(60 + x / 15);  // background red rises 60 → 99
    return c;
  });
  auto plan = planSmartFrames(f, 600, 60, 1000);
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_TRUE(plan->Gradient);
  EXPECT_EQ(plan->Period, 200);
  EXPECT_EQ(plan->Describe(),
            "Smart extend: artwork repeats every 200px, 2 more repeats added in the middle, background gradient "
            "stretched to fit");
  // The last output column carries the last source column, whose background is already the stretched one.
  EXPECT_FLOAT_EQ(plan->dg[3 * 999], 0.f);
  EXPECT_FLOAT_EQ(plan->gsum[999], plan->gm[3 * 999] + plan->gm[3 * 999 + 1] + plan->gm[3 * 999 + 2]);
  EXPECT_FLOAT_EQ(plan->denB[999], 1 / plan->gsum[999]);
  // Column 700 carries source column 300 where the stretched background is redder.
  EXPECT_GT(plan->dg[3 * 700], 5.f);
}

TEST(SpreadGaps, SharesTheResidualOverPlainRuns) {
  std::vector<bool> plain(60, false);
  for (int c = 10; c < 30; ++c) plain[c] = true;
  for (int c = 40; c < 60; ++c) plain[c] = true;
  auto cols = iota(60);

  // 10 over two runs of 20 makes 5 for each, one per 4 columns, at offsets 2, 6, 10, 14 and 18.
  std::vector<int32_t> wider = spreadGaps(cols, plain, 10);
  std::vector<int32_t> want;
  for (int c = 0; c < 60; ++c) {
    want.push_back(c);
    // Outside the runs u means nothing, but plain[c] is false there and keeps it from counting.
    int u = c < 40 ? c - 10 : c - 40;
    if (plain[c] && u % 4 == 2) want.push_back(c);  // one doubled column every 4 of each run
  }
  EXPECT_EQ(wider, want);

  std::vector<int32_t> narrower = spreadGaps(cols, plain, -10);
  want.clear();
  for (int c = 0; c < 60; ++c) {
    int u = c < 40 ? c - 10 : c - 40;
    if (!(plain[c] && u % 4 == 2)) want.push_back(c);
  }
  EXPECT_EQ(narrower, want);

  // Remainders decide: 7 over runs of 20 and 10 gives 4.67 → 5 and 2.33 → 2.
  std::vector<bool> p2(40, false);
  for (int c = 0; c < 20; ++c) p2[c] = true;
  for (int c = 30; c < 40; ++c) p2[c] = true;
  std::vector<int32_t> out = spreadGaps(iota(40), p2, 7);
  // The first run gives 20 + 5 columns, the plain-free middle 10 and the second run 10 + 2,
  // together 47.
  EXPECT_EQ(out.size(), 47u);
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](int32_t c) { return c < 20; }), 25);
}

TEST(SmoothProfile, RepeatsTheEdgeColumns) {
  // Red ramps 0, 3, 6, 9; green constant; blue a spike at column 0.
  std::vector<float> p = {0, 5, 9, 3, 5, 0, 6, 5, 0, 9, 5, 0};
  // Radius 1 averages three columns, with the edge column standing in for the missing neighbour:
  // red at column 0 is (0 + 0 + 3) / 3 = 1, at column 3 it is (6 + 9 + 9) / 3 = 8. Each window sum
  // is a multiple of 3, so the floats can be compared exactly.
  std::vector<float> s = smoothProfile(p, 4, 1);
  std::vector<float> want = {1, 5, 6, 3, 5, 3, 6, 5, 0, 8, 5, 0};
  EXPECT_EQ(s, want);
}

TEST(Describe, PerSceneAndPerSection) {
  auto plan = [](int period, int copies) {
    auto p = std::make_shared<SmartPlan>();
    p->Period = period;
    p->Copies = copies;
    return p;
  };
  SmartPlan scenes;
  scenes.scenes = {{0, plan(200, 1)}, {7.5, plan(310, 1)}};
  EXPECT_EQ(scenes.Describe(), "Smart extend in 2 scenes, each kept at its own repeat (every 200px, 310px)");

  SmartPlan one;
  // A single part stands for one plan carried across the zones, and a negative Copies counts
  // repeats taken out.
  one.parts.push_back({plan(200, -1), {}, {}});
  EXPECT_EQ(
      one.Describe(),
      "Smart extend: artwork repeats every 200px, 1 repeat taken out of the middle, carried across the blackout zones");

  SmartPlan two;
  two.parts.push_back({plan(200, 3), {}, {}});
  two.parts.push_back({plan(300, 0), {}, {}});
  // With more than one part only the first one's plan is spelled out; the second's period of 300
  // doesn't appear.
  EXPECT_EQ(two.Describe(),
            "Smart extend in each of 2 sections between the blackout zones. First section: artwork repeats every "
            "200px, 3 more "
            "repeats added in the middle");
}

}  // namespace
}  // namespace media
