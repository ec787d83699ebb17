#include "media/bg_scroll.h"

#include <gtest/gtest.h>

#include "media/bg.h"
#include "media/test_util.h"

using namespace media;

namespace {

std::string scrollText(const core::Result<ScrollInfo>& s) {
  return s ? *core::json::dump(toJSON(*s)) : "error: " + s.error().message;
}
std::string bgText(const core::Result<std::string>& s) { return s ? *s : "error: " + s.error().message; }

}  // namespace

// The single decode gives each detection exactly what its own run gives.
TEST(BackgroundAndScroll, SameAsEachOnItsOwn) {
  media::testing::TempDir dir;
  const std::string still = dir / "still.png";
  ASSERT_TRUE(media::testing::ffmpeg(
      {"-f", "lavfi", "-i", "nullsrc=s=1200x40,geq=lum='255*random(1)':cb=128:cr=128", "-frames:v", "1", still}));
  struct {
    const char* name;
    std::vector<std::string> make;  // ffmpeg arguments before the output
    VideoInfo v;
  } cases[] = {
      // Scrolls for longer than the scroll detection looks, at 29.97 frames a second, on a border.
      {"scroll.mp4",
       {"-loop", "1", "-i", still, "-vf", "crop=320:40:x='mod(t*80\\,880)':y=0,pad=340:60:10:10:color=0x3366CC", "-t",
        "65", "-r", "30000/1001", "-pix_fmt", "yuv420p"},
       {"", "", 340, 60, 29.97, 65}},
      // Variable frame rate, starting late, with sound.
      {"vfr.mkv",
       {"-f", "lavfi", "-i", "testsrc2=s=320x80:r=25:d=6", "-f", "lavfi", "-i", "sine=d=6", "-vf",
        "setpts='PTS+0.7/TB+if(gt(N\\,50)\\,N*0.013/TB\\,0)'", "-fps_mode", "vfr"},
       {"", "", 320, 80, 25, 6}},
      // Fewer than three kept frames.
      {"short.mp4", {"-f", "lavfi", "-i", "testsrc2=s=320x80:r=25:d=0.3"}, {"", "", 320, 80, 25, 0.3}},
      // Too narrow for scroll detection.
      {"narrow.mp4", {"-f", "lavfi", "-i", "color=c=red:s=14x80:r=25:d=1"}, {"", "", 14, 80, 25, 1}},
      // Not a video at all.
      {"missing.mp4", {}, {"", "", 320, 80, 25, 1}},
  };
  for (auto& c : cases) {
    c.v.Path = dir / c.name;
    c.v.Name = c.name;
    if (!c.make.empty()) {
      c.make.push_back(c.v.Path);
      ASSERT_TRUE(media::testing::ffmpeg(c.make)) << c.name;
    }
    const bgScroll both = DetectBackgroundAndScroll("ffmpeg", c.v);
    EXPECT_EQ(bgText(both.background), bgText(DetectBackground("ffmpeg", c.v))) << c.name;
    EXPECT_EQ(scrollText(both.scroll), scrollText(DetectScroll("ffmpeg", c.v))) << c.name;
    if (&c == &cases[0]) {  // it really scrolls, so the comparison saw more than a still
      ASSERT_TRUE(both.scroll);
      EXPECT_TRUE(both.scroll->Scrolling);
    }
  }

  const bgScroll none = DetectBackgroundAndScroll(dir / "no-ffmpeg", cases[0].v);
  EXPECT_FALSE(none.background);
  EXPECT_FALSE(none.scroll);
}
