/*
 * Feeds small hand-made plans and pixels to renderSmartFrame and compares the output bytes
 * exactly. columnMap builds the plans, render supplies the output buffer, and the tests go through
 * the renderer's paths in turn: column copy and blend, gradient correction, choice by scene, and
 * sections with zones. No video is decoded, so the expected values can be worked out by hand.
 */
#include "media/smart_render.h"

#include <gtest/gtest.h>

namespace media {
namespace {

// A column map for a 1-row picture: out column x reads m0[x] (and m1[x] with fr[x]).
std::shared_ptr<SmartPlan> columnMap(int srcW, std::vector<int32_t> m0, std::vector<int32_t> m1 = {},
                                     std::vector<float> fr = {}) {
  auto p = std::make_shared<SmartPlan>();
  p->SrcW = srcW;
  p->H = 1;
  p->OutW = static_cast<int>(m0.size());
  p->Resampled = !fr.empty();
  p->m1 = m1.empty() ? m0 : m1;
  p->fr = fr.empty() ? std::vector<float>(m0.size(), 0.f) : fr;
  // Moved last, because the width and the defaults for m1 and fr are taken from m0 above.
  p->m0 = std::move(m0);
  return p;
}

std::vector<uint8_t> render(const SmartPlan& p, const std::vector<uint8_t>& src, double t = 0) {
  // Filled with 7 so that a byte the renderer leaves unwritten shows up as a wrong result.
  std::vector<uint8_t> out(static_cast<size_t>(p.OutW) * p.H * 3, 7);
  renderSmartFrame(p, src.data(), out.data(), t);
  return out;
}

TEST(RenderSmartFrame, ColumnMapBlendsAndRounds) {
  std::vector<uint8_t> src = {10, 20, 30, 200, 100, 0, 255, 255, 255};
  auto copy = columnMap(3, {2, 0, 0, 1});
  EXPECT_EQ(render(*copy, src), (std::vector<uint8_t>{255, 255, 255, 10, 20, 30, 10, 20, 30, 200, 100, 0}));

  // 10 × 0.75 + 200 × 0.25 = 57.5 → 58; 20 → 100: 40; 30 → 0: 22.5 → 23.
  auto blend = columnMap(3, {0}, {1}, {0.25f});
  EXPECT_EQ(render(*blend, src), (std::vector<uint8_t>{58, 40, 23}));
}

TEST(RenderSmartFrame, GradientCorrectionFollowsTheBackground) {
  std::vector<uint8_t> src = {100, 100, 100, 250, 250, 250, 0, 0, 0};
  auto p = columnMap(3, {0, 1, 2});
  p->Gradient = true;
  p->gsum = {300, 300, 300};
  p->denW = {1.f / 465, 1.f / 465, 1.f / 465};
  p->denB = {1.f / 300, 1.f / 300, 1.f / 300};
  p->dg = {10, -10, 4.6f, 10, 10, 10, 10, 10, 10};
  p->gm = std::vector<float>(9, 100);
  // The background pixel gets the whole correction; white (450 away of 465 headroom)
  // a thirtieth of it; black (300 away of 300) none.
  EXPECT_EQ(render(*p, src), (std::vector<uint8_t>{110, 90, 105, 250, 250, 250, 0, 0, 0}));

  // The correction is clamped to bytes: 254.6 → 255, −0.2 → 0.
  std::vector<uint8_t> grey = {250, 5, 128};
  auto q = columnMap(1, {0});
  q->Gradient = true;
  // 250 + 5 + 128 = 383, so the pixel is as bright as the background and gets the whole
  // correction.
  q->gsum = {383};
  q->denW = {1};
  q->denB = {1};
  q->dg = {4.6f, -5.2f, 0};
  q->gm = {250, 5, 128};
  EXPECT_EQ(render(*q, grey), (std::vector<uint8_t>{255, 0, 128}));
}

TEST(RenderSmartFrame, ChoosesTheSceneBySourceTime) {
  SmartPlan p;
  p.SrcW = 2;
  p.H = 1;
  p.OutW = 1;
  p.scenes = {{0, columnMap(2, {0})}, {7.5, columnMap(2, {1})}};
  std::vector<uint8_t> src = {1, 1, 1, 2, 2, 2};
  EXPECT_EQ(render(p, src, 7.4)[0], 1);
  // This is 0.0000005 s before the change, within the renderer's tolerance of 0.000001 s, so the
  // second scene is already used.
  EXPECT_EQ(render(p, src, 7.4999995)[0], 2);
  EXPECT_EQ(render(p, src, 30)[0], 2);
}

TEST(RenderSmartFrame, SectionsLeaveTheZonesBlack) {
  // Two rows; a 10-column output with sections 0+3 and 6+4 filled from one 7-column plan.
  auto carried = columnMap(4, {0, 1, 2, 3, 3, 2, 1});
  carried->H = 2;
  SmartPlan p;
  p.H = 2;
  p.OutW = 10;
  // Plan columns 0 to 2 go to output column 0 onwards, plan columns 3 to 6 to output column 6
  // onwards; output columns 3 to 5 get nothing and stay black.
  p.parts.push_back({carried, {{0, 0, 3}, {3, 6, 4}}, {}});
  std::vector<uint8_t> src;
  // The values are 1 to 4 in row 0 and 11 to 14 in row 1, so none can be mistaken for black and a
  // mixed-up row shows.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.insert(src.end(), 3, static_cast<uint8_t>(10 * y + x + 1));
  std::vector<uint8_t> out = render(p, src);
  std::vector<int> want = {1, 2, 3, 0, 0, 0, 4, 4, 3, 2, 11, 12, 13, 0, 0, 0, 14, 14, 13, 12};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(out[3 * i], want[i]) << i;
  EXPECT_EQ(p.parts[0].buf.size(), 7u * 2 * 3);
}

}  // namespace
}  // namespace media
