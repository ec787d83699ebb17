/*
 * Checks the preview code in two ways. The layout, the filter graph and the argument list are
 * compared with fixed expected values, without running anything. The last two tests run the real
 * ffmpeg in a temporary folder, once on a generated ribbon whose output is then probed, and once
 * on a source that doesn't exist.
 */
#include "online/approval_video.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "media/test_util.h"

namespace online {
namespace {

TEST(LayoutApproval, WorkedExamples) {
  struct Case {
    int64_t w, h;
    approvalLayout want;
  };
  // 4000 x 700 is 5.7 times as wide as high, so it gets the height of 120 and 685.7 columns,
  // rounded to 686. The sizes with a side of 1 give the default layout without being scaled.
  const Case cases[] = {
      {1920, 1080, {1280, 720, 1280, 1}},
      {7680, 96, {7680, 96, 1920, 4}},
      {3840, 160, {2880, 120, 1920, 2}},
      {25000, 160, {17250, 110, 1920, 9}},
      {4000, 700, {686, 120, 686, 1}},
      {1, 500, {2, 2, 2, 1}},
      {500, 1, {2, 2, 2, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(layoutApproval(c.w, c.h), c.want) << c.w << " x " << c.h;
}

TEST(ApprovalFilter, OneRowAndFoldedRows) {
  EXPECT_EQ(approvalFilter(layoutApproval(1920, 1080)), "[0:v]scale=1280:720:flags=area,setsar=1,format=yuv420p[v]");
  EXPECT_EQ(approvalFilter(layoutApproval(7680, 96)),
            "[0:v]scale=7680:96:flags=area,setsar=1,pad=7680:96:0:0:black,split=4[s0][s1][s2][s3];"
            "[s0]crop=1920:96:0:0[r0];[s1]crop=1920:96:1920:0[r1];[s2]crop=1920:96:3840:0[r2];"
            "[s3]crop=1920:96:5760:0[r3];[r0][r1][r2][r3]vstack=inputs=4,format=yuv420p[v]");
  // The last row of 2880 columns is padded out to two whole rows.
  EXPECT_NE(approvalFilter(layoutApproval(3840, 160)).find(",pad=3840:120:0:0:black,split=2"), std::string::npos);
}

// The value following flag in args, or "" when it is absent.
std::string after(const std::vector<std::string>& args, const std::string& flag) {
  auto it = std::find(args.begin(), args.end(), flag);
  // The second test keeps a flag at the very end from reading past the vector.
  return it == args.end() || it + 1 == args.end() ? "" : *(it + 1);
}

TEST(ApprovalArgs, RatesAndFrameRate) {
  struct Case {
    double seconds, fps;
    int tryNo;
    std::string maxrate, bufsize, r;
  };
  // 90 s allows 167772.16 / 90 * 0.85 = 1584.5 kbit/s, and twice that, unrounded, is 3169.0. At 30
  // s the budget is about 4753, so the peak of the try decides: 3000 or 1500.
  const Case cases[] = {
      {90, 30, 0, "1585k", "3169k", ""},
      {30, 59.94, 0, "3000k", "6000k", "25"},
      {30, 30, 1, "1500k", "3000k", ""},
  };
  for (const auto& c : cases) {
    media::VideoInfo v{.Path = "/x/in.mp4", .Width = 7680, .Height = 96, .FPS = c.fps, .Duration = c.seconds};
    auto args = approvalArgs(v, layoutApproval(7680, 96), c.seconds, kApprovalTries[c.tryNo], "/x/out.mp4");
    EXPECT_EQ(after(args, "-maxrate"), c.maxrate) << c.seconds;
    EXPECT_EQ(after(args, "-bufsize"), c.bufsize) << c.seconds;
    EXPECT_EQ(after(args, "-r"), c.r) << c.fps;
    EXPECT_EQ(after(args, "-i"), "file:/x/in.mp4");
    EXPECT_EQ(after(args, "-t"), fmt::format("{:.3f}", c.seconds));
    EXPECT_EQ(args.back(), "file:/x/out.mp4");
  }
}

TEST(ApprovalVideo, FoldsAWideRibbonIntoAPhoneFrame) {
  media::testing::TempDir dir;
  std::string src = dir / "wide.mp4";
  ASSERT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=7680x96:rate=60:duration=5", "-c:v",
                                      "libx264", "-preset", "ultrafast", src}));
  media::VideoInfo v{.Path = src, .Name = "wide.mp4", .Width = 7680, .Height = 96, .FPS = 60, .Duration = 5};
  double last = 0;
  auto made = approvalVideo({}, "ffmpeg", v, dir.path, 3, [&](double x) { last = x; });
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->path, dir.path / "approval-3.mp4");
  EXPECT_EQ(made->layout, (approvalLayout{7680, 96, 1920, 4}));
  // Shows that progress was reported during the run; the last value isn't required to be exactly
  // 1.
  EXPECT_GT(last, 0.5);
  const std::string out = made->path.string();
  using media::testing::probeValue;
  // 4 rows of 96 give the height of 384, and the 60 fps source comes out at 25.
  EXPECT_EQ(probeValue(out, "stream=codec_name,profile,width,height,r_frame_rate", "v:0"),
            "h264\nHigh\n1920\n384\n25/1");
  EXPECT_EQ(probeValue(out, "stream=index", "a"), "");
  EXPECT_EQ(probeValue(out, "format_tags=comment"), "Made with Lumastrider");
  // "+faststart": the index comes before the media data.
  std::string head(1 << 16, '\0');
  std::ifstream(out, std::ios::binary).read(head.data(), std::streamsize(head.size()));
  ASSERT_NE(head.find("moov"), std::string::npos);
  // If "mdat" lies beyond the 64 KiB read, find returns npos, the largest value, and the
  // comparison still holds.
  EXPECT_LT(head.find("moov"), head.find("mdat"));
}

TEST(ApprovalVideo, AFailedEncodeEndsWithFFmpegsError) {
  media::testing::TempDir dir;
  // Filled in by hand, since probing a missing file would fail before the encode under test.
  media::VideoInfo v{.Path = dir / "missing.mp4", .Width = 640, .Height = 360, .FPS = 25, .Duration = 2};
  auto made = approvalVideo({}, "ffmpeg", v, dir.path, 0, {});
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find("ffmpeg failed"), std::string::npos) << made.error().message;
}

}  // namespace
}  // namespace online
