/*
 * Checks the file names, notes and graph text of the stripped version as plain strings, without
 * ffmpeg. The 13408 × 80 ribbon recurs in all three tests, with a start of 0 or 100 where that
 * matters.
 */
#include "media/strip.h"

#include <gtest/gtest.h>

using namespace media;

// The four paths are H.264, MP4, HAP and ProRes in that order. The cases cover H.264 winning over
// HAP, HAP winning over ProRes, ProRes alone, and a dot that belongs to the folder.
TEST(Strip, Files) {
  struct {
    screens::Outputs in, out;
  } cases[] = {
      {{"/o/Goal_13408x80.mov", "/o/Goal_13408x80.mp4", "/o/Goal_13408x80_HAP.mov", ""},
       {"/o/Goal_13408x80_STRIPPED_1920x1080.mov", "/o/Goal_13408x80_STRIPPED_1920x1080.mp4", "", ""}},
      {{"/o/Goal_13408x80.mp4", "", "", ""}, {"/o/Goal_13408x80_STRIPPED_1920x1080.mp4", "", "", ""}},
      {{"", "", "/o/Goal_13408x80_HAP.mov", "/o/Goal_13408x80_ProRes.mov"},
       {"/o/Goal_13408x80_STRIPPED_1920x1080.mov", "", "", ""}},
      {{"", "", "", "/o/Goal_13408x80_ProRes.mov"}, {"/o/Goal_13408x80_STRIPPED_1920x1080.mov", "", "", ""}},
      {{"/o.d/Goal", "", "", ""}, {"/o.d/Goal_STRIPPED_1920x1080", "", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(strippedFor(c.in), c.out) << c.in.H264 << c.in.HAP << c.in.ProRes;
}

// Covers both sides of the height limit: 7 × 160 = 1120 is too much, while 8 × 135 = 1080 just
// fits. A start of 1 pushes a 1920 wide ribbon into a second row, and a single row drops the
// plural.
TEST(Strip, Notes) {
  struct {
    int64_t w, h, s;
    const char* note;
  } cases[] = {
      {13408, 80, 0, "Also saved as 1920 × 1080 stripped: 7 rows of 1920 px from the top left"},
      {13408, 80, 100,
       "Also saved as 1920 × 1080 stripped: 8 rows of 1920 px from the top left, the first starting 100 px in"},
      {13408, 160, 0, "No 1920 × 1080 stripped version: it needs 7 rows of 160 px, more than 1080"},
      {1920, 80, 0, "Also saved as 1920 × 1080 stripped: 1 row of 1920 px from the top left"},
      {1920, 80, 1,
       "Also saved as 1920 × 1080 stripped: 2 rows of 1920 px from the top left, the first starting 1 px in"},
      {15000, 135, 0, "Also saved as 1920 × 1080 stripped: 8 rows of 1920 px from the top left"},
  };
  for (auto c : cases) EXPECT_EQ(stripNote({c.w, c.h}, c.s), c.note) << c.w << "x" << c.h << "+" << c.s;
}

TEST(Strip, Graph) {
  // The smallest case still goes through split and overlay, so there is no separate path for one
  // row.
  EXPECT_EQ(stripGraph({1920, 80}, 0, 25),
            "color=c=black:s=1920x1080:r=25[b0];[0:v]setsar=1,split=1[s0]"
            ";[s0]crop=1920:80:0:0:exact=1[c0];[b0][c0]overlay=x=0:y=0:shortest=1:format=yuv444[b1]"
            ";[b1]format=yuv420p[v]");
  std::string g = stripGraph({13408, 80}, 100, 29.97);
  EXPECT_TRUE(g.starts_with(
      "color=c=black:s=1920x1080:r=30000/1001[b0];[0:v]setsar=1,split=8[s0][s1][s2][s3][s4][s5][s6][s7];"));
  // The first row gives up 100 columns and is laid 100 px in, so it still ends at the right edge.
  EXPECT_NE(g.find(";[s0]crop=1820:80:0:0:exact=1[c0];[b0][c0]overlay=x=100:y=0:shortest=1:format=yuv444[b1]"),
            std::string::npos);
  // Starts at 1820, where row 0 stopped, and goes back to the left edge one ribbon height further
  // down.
  EXPECT_NE(g.find(";[s1]crop=1920:80:1820:0:exact=1[c1];[b1][c1]overlay=x=0:y=80:shortest=1:format=yuv444[b2]"),
            std::string::npos);
  // The last row holds the 68 columns from 13340 to the end, at y = 7 × 80.
  EXPECT_NE(g.find(";[s7]crop=68:80:13340:0:exact=1[c7];[b7][c7]overlay=x=0:y=560:shortest=1:format=yuv444[b8]"),
            std::string::npos);
  EXPECT_TRUE(g.ends_with(";[b8]format=yuv420p[v]"));
}
