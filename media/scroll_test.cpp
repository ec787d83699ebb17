#include "media/scroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "media/test_util.h"

using namespace media;

namespace {

// A long strip of grey texture, kScrollRows rows; frames are windows into it.
struct Strip {
  int len;
  std::vector<uint8_t> px;
  explicit Strip(int len, unsigned seed = 1) : len(len), px(size_t(len) * kScrollRows) {
    std::mt19937 rng(seed);
    for (auto& p : px) p = static_cast<uint8_t>(rng() % 200 + 20);
  }
  // The w columns from pos (wrapping round the strip's end).
  std::vector<uint8_t> window(int pos, int w) const {
    std::vector<uint8_t> f(size_t(w) * kScrollRows);
    for (int r = 0; r < kScrollRows; ++r)
      for (int x = 0; x < w; ++x) f[size_t(r) * w + x] = px[size_t(r) * len + ((pos + x) % len + len) % len];
    return f;
  }
};

std::vector<std::vector<uint8_t>> moving(const Strip& s, int w, const std::vector<int>& steps) {
  std::vector<std::vector<uint8_t>> kept;
  int pos = 1000;
  kept.push_back(s.window(pos, w));
  for (int d : steps) kept.push_back(s.window(pos += d, w));
  return kept;
}

}  // namespace

TEST(Scroll, ShiftAndWrapCosts) {
  const uint8_t a[] = {1, 2, 3, 4}, b[] = {2, 3, 4, 9};
  EXPECT_EQ(shiftCost(a, b, 4, 1, 1), 0);
  EXPECT_EQ(shiftCost(a, b, 4, 1, 0), (1 + 1 + 1 + 5) / 4.0);
  EXPECT_EQ(shiftCost(a, b, 4, 1, 2), (1 + 1) / 2.0);  // overlap 2 = w / 2
  EXPECT_TRUE(std::isinf(shiftCost(a, b, 4, 1, -3)));
  EXPECT_EQ(wrapCost(a, b, 4, 1, 1), 8);  // column 3 meets column 0
  EXPECT_EQ(wrapCost(a, b, 4, 1, -1), 2);  // column 0 meets column 3
  EXPECT_EQ(wrapCost(a, b, 4, 1, 0), 0);

  // Long rows take the vector path; compare with a plain sum.
  Strip s(300);
  auto f = s.window(0, 250), g = s.window(7, 250);
  for (int sh : {-60, -1, 0, 3, 100}) {
    double sum = 0;
    int from = sh <= 0 ? -sh : 0, to = sh <= 0 ? 250 : 250 - sh;
    for (int r = 0; r < kScrollRows; ++r)
      for (int x = from; x < to; ++x) sum += std::abs(f[r * 250 + x + sh] - g[r * 250 + x]);
    EXPECT_DOUBLE_EQ(shiftCost(f.data(), g.data(), 250, kScrollRows, sh), sum / (kScrollRows * (to - from))) << sh;
  }
}

TEST(Scroll, Stride) {
  struct {
    double fps;
    int stride;
  } cases[] = {{29.97, 6}, {25, 5}, {2, 1}, {0, 5}, {-1, 5}, {60, 12}, {12.5, 3}};
  for (auto c : cases) EXPECT_EQ(scrollStride(c.fps), c.stride) << c.fps;
}

TEST(Scroll, MovingPictureScrolls) {
  // 4 thumbnail columns to the left per kept frame, 25 fps, 1920-pixel source at w 960.
  Strip s(5000);
  auto left = judgeScroll(moving(s, 960, std::vector<int>(20, 4)), 960, 5, 25, 1920);
  EXPECT_TRUE(left.Scrolling);
  EXPECT_EQ(left.Direction, "left");
  EXPECT_EQ(left.Speed, 40);
  EXPECT_EQ(left.Share, 1);
  EXPECT_FALSE(left.Seamless);  // a window into a longer strip: the edges don't join
  EXPECT_EQ(left.Describe(),
            "scrolls left at about 40 px/s; its left and right edges don't line up, so a join may show");

  // A loop exactly as wide as the picture joins seamlessly.
  Strip loop(960, 2);
  auto right = judgeScroll(moving(loop, 960, std::vector<int>(10, -6)), 960, 6, 29.97, 960);
  EXPECT_TRUE(right.Scrolling);
  EXPECT_EQ(right.Direction, "right");
  EXPECT_EQ(right.Speed, std::round(960 * 6 / 960.0 / (6 / 29.97)));
  EXPECT_TRUE(right.Seamless);
  EXPECT_EQ(right.Describe(), "scrolls right at about 30 px/s; its edges join seamlessly");
}

TEST(Scroll, StillAndShortPictures) {
  Strip s(2000);
  auto still = judgeScroll(moving(s, 400, std::vector<int>(10, 0)), 400, 5, 25, 400);
  EXPECT_FALSE(still.Scrolling);
  EXPECT_EQ(still.Share, 0);
  EXPECT_EQ(still.Describe(), "doesn't scroll");
  // Fewer than three kept frames: nothing to judge.
  auto two = judgeScroll(moving(s, 400, {4}), 400, 5, 25, 400);
  EXPECT_FALSE(two.Scrolling);
  EXPECT_EQ(two.Share, 0);
  EXPECT_EQ(Describe(nullptr), "doesn't scroll");
}

TEST(Scroll, ShareOfAgreeingPairs) {
  Strip s(8000);
  // Ten moving pairs, six agree on 4: it scrolls with share 0.6.
  auto six = judgeScroll(moving(s, 960, {4, -120, 4, -80, 4, 120, 4, -40, 4, 4}), 960, 5, 25, 1920);
  EXPECT_TRUE(six.Scrolling);
  EXPECT_DOUBLE_EQ(six.Share, 0.6);
  // Four agree: share 0.4, not scrolling.
  auto four = judgeScroll(moving(s, 960, {4, -120, 4, -80, 40, 120, 4, -40, 4, 80}), 960, 5, 25, 1920);
  EXPECT_FALSE(four.Scrolling);
  EXPECT_DOUBLE_EQ(four.Share, 0.4);
  EXPECT_EQ(four.Describe(), "mostly doesn't scroll (it moves sideways about 40% of the time)");
  EXPECT_EQ(core::json::dump(toJSON(four)).value(), R"({"scrolling":false,"seamless":false,"share":0.4})");
  EXPECT_EQ(core::json::dump(toJSON(six)).value(),
            R"({"scrolling":true,"direction":"left","speed":40,"seamless":false,"share":0.6})");
}

TEST(Scroll, DetectsAScrolledStill) {
  media::testing::TempDir dir;
  std::string still = dir / "still.png", scrolled = dir / "scrolled.mp4", steady = dir / "steady.mp4";
  ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=2000x60", "-frames:v", "1", still}));
  // A 640-wide window moving right over the still at 100 px/s: the picture moves left.
  ASSERT_TRUE(media::testing::ffmpeg({"-loop", "1", "-i", still, "-vf", "crop=640:60:x='t*100':y=0", "-t", "4", "-r",
                                      "25", "-c:v", "libx264", "-pix_fmt", "yuv420p", scrolled}));
  auto s = DetectScroll("ffmpeg", {scrolled, "scrolled.mp4", 640, 60, 25, 4});
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_TRUE(s->Scrolling);
  EXPECT_EQ(s->Direction, "left");
  EXPECT_NEAR(s->Speed, 100, 5);

  ASSERT_TRUE(media::testing::ffmpeg({"-loop", "1", "-i", still, "-vf", "crop=640:60:x=100:y=0", "-t", "2", "-r", "25",
                                      "-c:v", "libx264", "-pix_fmt", "yuv420p", steady}));
  auto st = DetectScroll("ffmpeg", {steady, "steady.mp4", 640, 60, 25, 2});
  ASSERT_TRUE(st);
  EXPECT_FALSE(st->Scrolling);
  EXPECT_EQ(st->Describe(), "doesn't scroll");

  EXPECT_EQ(DetectScroll("ffmpeg", {steady, "steady.mp4", 15, 60, 25, 2}).error().message, "no picture");
  EXPECT_EQ(DetectScroll("ffmpeg", {steady, "steady.mp4", 640, 0, 25, 2}).error().message, "no picture");
  // An unreadable source keeps no frames: not scrolling, no error.
  auto broken = DetectScroll("ffmpeg", {dir / "missing.mp4", "missing.mp4", 640, 60, 25, 2});
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->Scrolling);
}
