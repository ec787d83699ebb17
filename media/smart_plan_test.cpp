#include "media/smart_plan.h"

#include <fstream>

#include <gtest/gtest.h>

#include "media/test_util.h"

namespace media {
namespace {

// A 3 s source of three side-by-side copies of one 200 × 60 picture.
std::string threeCopies(const testing::TempDir& dir) {
  std::string path = dir / "copies.mp4";
  EXPECT_TRUE(testing::ffmpeg({"-filter_complex", "testsrc=size=200x60:rate=25:duration=3,split=3[a][b][c];[a][b][c]hstack=3",
                               "-pix_fmt", "yuv444p", "-crf", "0", path}));
  return path;
}

TEST(PlanSmart, FindsTheRepeatOfADecodedSource) {
  testing::TempDir dir;
  auto v = Probe("ffmpeg", threeCopies(dir));
  ASSERT_TRUE(v) << v.error().message;
  auto plan = PlanSmart("ffmpeg", *v, {1000, 60});
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->SrcW, 600);
  EXPECT_EQ(plan->H, 60);
  EXPECT_EQ(plan->OutW, 1000);
  EXPECT_EQ(plan->Period, 200);
  EXPECT_EQ(plan->Copies, 2);
  EXPECT_EQ(plan->m0.size(), 1000u);
}

TEST(PlanSmart, Failures) {
  testing::TempDir dir;
  std::string text = dir / "notes.mp4";
  std::ofstream(text) << "not a video";
  VideoInfo notVideo{.Path = text, .Width = 600, .Height = 60, .FPS = 25};
  auto plan = PlanSmart("ffmpeg", notVideo, {1000, 60});
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().message, "couldn't read the video");

  plan = PlanSmart(dir / "no-ffmpeg", notVideo, {1000, 60});
  ASSERT_FALSE(plan);
  EXPECT_NE(plan.error().message.find("no-ffmpeg"), std::string::npos) << plan.error().message;

  // 120 frames of 99999 × 2000 would not fit in memory: refused before any decode.
  VideoInfo huge{.Path = text, .Width = 99999, .Height = 10, .FPS = 25};
  plan = PlanSmart(dir / "no-ffmpeg", huge, {13408, 200});
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().message, "this video is too large to extend smartly at 13408 × 200");
}

}  // namespace
}  // namespace media
