/*
 * Runs makeStripped with a real ffmpeg on a ribbon whose colours change exactly where the rows
 * should be cut, then reads pixels from the first frame. A row that is cut or placed wrongly shows
 * a neighbour's colour or black at one of the probed points.
 */
#include <gtest/gtest.h>

#include "media/strip.h"
#include "media/test_util.h"

using namespace media;
using media::testing::TempDir;

// With a start of 100, row 0 holds the 1820 red columns, row 1 the 1920 blue ones and row 2 the
// last 260, in green.
TEST(StripRun, RowsLandAtTheirOffsets) {
  TempDir dir;
  // A 4000 × 40 ribbon: columns 0 … 1819 red, 1820 … 3739 blue, the rest green.
  std::string in = dir / "Goal_4000x40.mov";
  // Lossless 4:4:4 keeps the colour edges sharp to the column, so the input adds no blur of its
  // own.
  ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=4000x40:r=25:d=1", "-vf",
                                      "drawbox=x=1820:y=0:w=1920:h=40:color=blue:t=fill,"
                                      "drawbox=x=3740:y=0:w=260:h=40:color=0x00FF00:t=fill",
                                      "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv444p", in}));
  std::string out = dir / "Goal_4000x40_STRIPPED_1920x1080.mp4";
  VideoInfo src;
  src.FPS = 25;
  src.Duration = 1;
  // No length is set here, so the one of src applies.
  screens::Options opt;
  std::vector<double> fractions;
  auto r = makeStripped(
      {}, "ffmpeg", src, {4000, 40}, 100, [&](double f) { fractions.push_back(f); }, opt, in, out);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(fractions.back(), 1);
  EXPECT_EQ(media::testing::probeValue(out, "stream=width,height", "v:0"), "1920\n1080");
  EXPECT_EQ(media::testing::probeValue(out, "format_tags=major_brand"), "mp42");
  std::string f = media::testing::runOut(
      {"ffmpeg", "-v", "error", "-i", out, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  // Must stop the test on a short frame, as the lambda below indexes without a check.
  ASSERT_EQ(f.size(), 1920u * 1080 * 3);
  auto at = [&](int x, int y) {
    size_t i = (size_t(y) * 1920 + x) * 3;
    return std::array<int, 3>{uint8_t(f[i]), uint8_t(f[i + 1]), uint8_t(f[i + 2])};
  };
  // What each point must show; the edges are probed one column inside so that
  // 4:2:0 rounding of an odd offset never decides.
  struct {
    int x, y;
    std::array<int, 3> rgb;
    const char* what;
  } cases[] = {
      {98, 20, {0, 0, 0}, "before the start column"},
      {102, 20, {255, 0, 0}, "row 0 from its start column"},
      {1918, 20, {255, 0, 0}, "row 0 to the right edge"},
      {1, 60, {0, 0, 255}, "row 1 from the left edge"},
      {1918, 60, {0, 0, 255}, "row 1 to the right edge"},
      {1, 100, {0, 255, 0}, "row 2"},
      {258, 100, {0, 255, 0}, "row 2, its last columns"},
      {262, 100, {0, 0, 0}, "past row 2"},
      {500, 121, {0, 0, 0}, "below the rows"},
  };
  for (const auto& c : cases)
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(at(c.x, c.y)[ch], c.rgb[ch], 30) << c.what << " channel " << ch;
}
