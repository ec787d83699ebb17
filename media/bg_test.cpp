/*
 * Checks border-colour detection at three levels: the YUV to RGB arithmetic, the two-step vote on
 * frames filled by hand, and whole ffmpeg runs on a generated H.264 clip. Only the last needs an
 * ffmpeg program, with libx264.
 */
#include "media/bg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/test_util.h"

using namespace media;

TEST(Background, Yuv601ToRGB) {
  struct {
    int y, u, v, r, g, b;
  } cases[] = {
      {16, 128, 128, 0, 0, 0},     {235, 128, 128, 255, 255, 255},  // 1.164383 × 219 rounds to 255
      {100, 128, 128, 98, 98, 98}, {235, 128, 240, 255, 164, 255},  // limited to 0 … 255
      {16, 128, 16, 0, 91, 0},     {0, 128, 128, 0, 0, 0},
  };
  for (auto c : cases) {
    auto [r, g, b] = yuv601ToRGB(c.y, c.u, c.v);
    EXPECT_EQ(r, c.r) << c.y << "," << c.u << "," << c.v;
    EXPECT_EQ(g, c.g) << c.y << "," << c.u << "," << c.v;
    EXPECT_EQ(b, c.b) << c.y << "," << c.u << "," << c.v;
  }
}

namespace {
// A frame of Y values only (U = V = 128).
struct YFrame {
  std::vector<uint8_t> px = std::vector<uint8_t>(kBgFrameBytes, 128);
  void set(int x, int y, uint8_t luma) { px[size_t(y) * kBgW + x] = luma; }
};
}  // namespace

TEST(Background, CommonestBinThenCommonestColourInIt) {
  // Y 50 has the most samples of one exact colour (204), but Y 100 and Y 101
  // share a coarse bin with 372 samples; between them (186 each) the lower wins.
  YFrame f;
  // The left 100 columns give 200 samples of Y 50, and four corner pixels counted twice make 204.
  // The other 92 columns give 92 samples each of Y 100 and 101, plus two repeats each.
  for (int x = 0; x < kBgW; ++x)
    for (int y : {0, kBgH - 1}) f.set(x, y, x < 100 ? 50 : (x % 2 ? 101 : 100));
  // Each side adds 46 × 2 = 92 samples, so Y 100 and Y 101 both reach 94 + 92 = 186.
  for (int y = 1; y < kBgH - 1; ++y) {
    f.set(0, y, 100), f.set(1, y, 100);
    f.set(kBgW - 2, y, 101), f.set(kBgW - 1, y, 101);
  }
  borderCounts counts;
  EXPECT_TRUE(counts.empty());
  counts.add(f.px);
  EXPECT_FALSE(counts.empty());
  // Y 100 becomes 1.164383 × 84, rounded to 98 or hex 62; Y 101 would give 63.
  EXPECT_EQ(counts.colour(), "#626262");

  // The inside of a frame is never looked at; video black gives black.
  YFrame black;
  for (auto& p : black.px) p = 128;
  for (int i = 0; i < kBgW * kBgH; ++i) black.px[i] = 16;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 150; ++x) black.set(x, y, 200);
  borderCounts bk;
  bk.add(black.px);
  EXPECT_EQ(bk.colour(), "#000000");
}

TEST(Background, BorderedClipAfterH264) {
  media::testing::TempDir dir;
  std::string path = dir / "bordered.mp4";
  ASSERT_TRUE(
      media::testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x80:r=25:d=2", "-vf",
                              "pad=400:120:40:20:color=0x3366CC", "-c:v", "libx264", "-pix_fmt", "yuv420p", path}));
  auto c = DetectBackground("ffmpeg", {path, "bordered.mp4", 400, 120, 25, 2});
  ASSERT_TRUE(c) << c.error().message;
  ASSERT_EQ(c->size(), 7u);
  int rgb[3];
  for (int i = 0; i < 3; ++i) rgb[i] = std::stoi(c->substr(1 + 2 * i, 2), nullptr, 16);
  // Limited-range YUV and lossy H.264 both round, so each channel may be off by 2.
  EXPECT_NEAR(rgb[0], 0x33, 2) << *c;
  EXPECT_NEAR(rgb[1], 0x66, 2) << *c;
  EXPECT_NEAR(rgb[2], 0xCC, 2) << *c;

  // ffmpeg delivers no frame here, so the error comes from the empty count, not from the exit
  // status.
  auto none = DetectBackground("ffmpeg", {dir / "missing.mp4", "missing.mp4", 400, 120, 25, 2});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "could not read frames");
  EXPECT_FALSE(DetectBackground(dir / "no-ffmpeg", {path, "bordered.mp4", 400, 120, 25, 2}));
}
