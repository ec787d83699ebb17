/*
 * Runs makeStitch with a real ffmpeg on a small red tile made on the spot, then probes the
 * finished files for size, length, codec and single pixels. The green background makes padding
 * easy to tell from tile. ffmpeg must be on the path, with its libx264 and HAP encoders.
 */
#include <gtest/gtest.h>

#include "media/stitch.h"
#include "media/test_util.h"

using namespace media;
using media::testing::TempDir;

namespace {
// The rgb24 pixel at (x, y) of the first frame of path, w pixels wide.
std::array<int, 3> pixel(const std::string& path, int w, int x, int y) {
  std::string f = media::testing::runOut(
      {"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  size_t i = (size_t(y) * w + x) * 3;
  // Too little output gives -1, which fails in near because the colours wanted here each have a
  // channel at 255.
  if (i + 2 >= f.size()) return {-1, -1, -1};
  return {uint8_t(f[i]), uint8_t(f[i + 1]), uint8_t(f[i + 2])};
}
void near(std::array<int, 3> got, std::array<int, 3> want, const char* what) {
  // The tolerance of 24 absorbs the colour shift from YUV conversion and lossy encoding.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 24) << what << " channel " << c;
}
}  // namespace

TEST(StitchRun, FoldsTheFullLength) {
  TempDir dir;
  std::string tile = dir / "Goal_120x20.mov";
  ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=120x20:r=25:d=1", "-c:v", "libx264", tile}));
  // 500 wide in rows of 200: four whole tiles (480) centred from column 10; three
  // rows, the last 100 columns of the full length and then background.
  screens::fullLength def{"Test", "_T", 500, 20, 200, {{120, 20}}, true, ""};
  screens::Options opt;
  opt.Background = "#00FF00";
  opt.Duration = 2;
  screens::Outputs files{dir / "out.mov", dir / "out.mp4", "", ""};
  std::vector<double> fractions;
  auto r = makeStitch(
      {}, "ffmpeg", {tile}, [&](double f) { fractions.push_back(f); }, 25, def, opt, files);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(fractions.back(), 1);
  for (const auto& f : {files.H264, files.MP4}) {
    // Three rows of 20 px make 60.
    EXPECT_EQ(media::testing::probeValue(f, "stream=width,height", "v:0"), "200\n60") << f;
    // The tile lasts 1 s, so 2 s shows that it was looped.
    EXPECT_NEAR(std::stod(media::testing::probeValue(f, "format=duration")), 2, 0.1) << f;
  }
  // The tiles begin at column 10, so column 5 is still background.
  near(pixel(files.H264, 200, 5, 10), {0, 255, 0}, "before the first tile");
  near(pixel(files.H264, 200, 100, 10), {255, 0, 0}, "first row");
  // Row three starts at column 400, so x = 50 is column 450, inside the last tile, which ends at
  // 490.
  near(pixel(files.H264, 200, 50, 50), {255, 0, 0}, "last row, a tile");
  // Column 495 lies after the tiles but within the 500 of the full length, so this green comes
  // from the first pad.
  near(pixel(files.H264, 200, 95, 50), {0, 255, 0}, "last row, past the tiles");
  // x = 160 would be column 560, beyond the full length, so this green comes from filling up the
  // short row.
  near(pixel(files.H264, 200, 160, 50), {0, 255, 0}, "last row, filled up");

  // No output path is set, so the call fails before ffmpeg starts.
  EXPECT_EQ(makeStitch({}, "ffmpeg", {tile}, [](double) {}, 25, def, opt, {}).error().message, "no file types to make");
}

TEST(StitchRun, SeveralFileTypesSplitTheGraph) {
  TempDir dir;
  std::string tile = dir / "Goal_120x20.mov";
  ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=120x20:r=25:d=1", "-c:v", "libx264", tile}));
  // Two tiles fill the 240 exactly and make one row, so neither padding nor folding takes part.
  screens::fullLength def{"Test", "_T", 240, 20, 240, {{120, 20}}, false, ""};
  screens::Options opt;  // no length: 30 s
  screens::Outputs files{dir / "out.mov", "", dir / "out_HAP.mov", ""};
  auto r = makeStitch(
      {}, "ffmpeg", {tile}, [](double) {}, 10, def, opt, files);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(media::testing::probeValue(files.HAP, "stream=codec_name", "v:0"), "hap");
  EXPECT_NEAR(std::stod(media::testing::probeValue(files.H264, "format=duration")), 30, 0.2);
}
