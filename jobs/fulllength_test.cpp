/*
 * Checks the choice of file types for one screen and the building of stitch parts from made-up
 * tiles. No video is read: videoPart fills in the names, sizes, rate and length by hand. The
 * full-length definitions come from the program's own table, so the expected names and sizes
 * depend on it.
 */
#include "jobs/fulllength.h"

#include <gtest/gtest.h>

namespace jobs {
namespace {

screens::Screen screen(std::string name, int64_t w, int64_t h, std::string venue = "") {
  screens::Screen s;
  s.Venue = std::move(venue);
  s.Screen = std::move(name);
  s.W = w;
  s.H = h;
  return s;
}

TEST(BatchFormat, DropsWhatAScreenCantTakeOrNamesIt) {
  // The widths separate the rules: 7166 doesn't divide by 4, 20000 does but is over the 16384
  // limit, and 7168 passes both, so its three types all stay.
  struct tc {
    std::string format;
    screens::Screen s;
    std::string want;  // the format, or the error
  } cases[] = {
      {"mp4+hap", screen("Ring", 7166, 80), "mp4"},
      {"hap", screen("Ring", 7166, 80),
       "Ring is 7166 × 80, and HAP needs a width and height that divide by 4. Tick MP4, MOV or ProRes as well"},
      {"hap", screen("", 7166, 80),
       "7166 × 80 is 7166 × 80, and HAP needs a width and height that divide by 4. Tick MP4, MOV or ProRes as well"},
      {"mov+prores", screen("Long", 20000, 80), "prores"},
      {"mp4", screen("Long", 20000, 80),
       "Long is 20000 × 80, and MP4 and MOV can't be over 16384 pixels wide. Tick HAP or ProRes as well"},
      {"mp4+hap", screen("Long", 20000, 80), "hap"},
      {"nonsense", screen("Ring", 7166, 80), "mp4"},
      {"mp4+mov+hap", screen("Ring", 7168, 80), "mp4+mov+hap"},
  };
  for (const auto& c : cases) {
    auto got = batchFormat(c.format, c.s);
    EXPECT_EQ(got ? *got : got.error().message, c.want) << c.format << " " << c.s.W;
  }
}

// A video part whose targets each serve one board of Optus Stadium.
jobPart videoPart(const std::string& name, const std::vector<screens::Size>& sizes) {
  jobPart p;
  p.name = name;
  p.info.Name = "Goal.mov";
  p.info.Path = name;
  p.info.FPS = 25;
  p.info.Duration = 4;
  for (const auto& sz : sizes) {
    screens::target t;
    t.Size = sz;
    // The venue is what offers the tile, since stitchParts looks up the full-length table by it.
    t.Screens = {screen("Board", sz.W, sz.H, "Optus Stadium")};
    t.Opt.Format = "mov+mp4";
    // This must show in the tile's file name and be gone from the joined file's.
    t.Opt.Suffix = "_2";
    p.targets.push_back(t);
  }
  return p;
}

TEST(StitchParts, MakesThePickedFileFromItsTiles) {
  std::vector<jobPart> parts = {videoPart("/out/Goal.mov", {{3122, 108}})};
  outputMap made;
  auto got = stitchParts(parts, "", made, {{"Optus Stadium", "Field 360"}});
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->size(), 1u);
  const auto& s = *(*got)[0].stitch;
  EXPECT_EQ(s.plan.Def.Name, "Field 360");
  // The tile is made as both MP4 and MOV; the MOV is the one read, because stitchParts takes the
  // H264 name first.
  EXPECT_EQ(s.tiles, (std::vector<std::string>{"/out/Goal_3122x108_2.mov"}));
  EXPECT_EQ(s.from, "Goal.mov");
  // The target's options set neither rate nor length, so both come from the source: 25 and 4.
  EXPECT_EQ(s.fps, 25);
  EXPECT_EQ(s.opt.Duration, 4);
  EXPECT_EQ(s.opt.Suffix, "");
  EXPECT_EQ(s.outs.H264, "/out/Goal_FIELD360_STRIPED_14868x324.mov");
  EXPECT_EQ(s.outs.MP4, "/out/Goal_FIELD360_STRIPED_14868x324.mp4");
  EXPECT_EQ(made.at("/out/goal_field360_striped_14868x324.mov"), "Field 360");
}

TEST(StitchParts, ReportsPicksThatCantBeMadeAndTwoMakersOfOneFile) {
  // This tile is enough for Field 360 but for neither Parapet file, so those two picks report the
  // tiles they lack.
  std::vector<jobPart> parts = {videoPart("/out/Goal.mov", {{3122, 108}})};
  struct tc {
    std::vector<fullPick> picks;
    outputMap made;
    std::string want;
  } cases[] = {
      {{{"Optus Stadium", "Parapet 360"}},
       {},
       "the Optus Stadium Parapet 360 is put together from the 1380 × 48 and 1764 × 48 tiles. Tick those screens too"},
      {{{"Optus Stadium", "Parapet 360 (scrolling)"}},
       {},
       "the Optus Stadium Parapet 360 (scrolling) is put together from the 1350 × 48 tile. Tick that screen too"},
      {{{"Optus Stadium", "Roof"}}, {}, "Optus Stadium has no Roof"},
      {{{"Nowhere", "Field 360"}}, {}, "Nowhere has no Field 360"},
      {{{"Optus Stadium", "Field 360"}},
       {{"/out/goal_field360_striped_14868x324.mp4", "Other.mov"}},
       "Other.mov and the Field 360 would both make Goal_FIELD360_STRIPED_14868x324.mp4. Rename one of them first"},
  };
  // Not const, because stitchParts may add entries to c.made.
  for (auto& c : cases) {
    auto got = stitchParts(parts, "", c.made, c.picks);
    ASSERT_FALSE(got) << c.want;
    EXPECT_EQ(got.error().message, c.want);
  }
}

TEST(StitchParts, WithoutPicksMakesEveryFileTheTilesAllowAndChecksTheStripedSize) {
  // Each of the two tiles completes one file by itself, hence two parts from one source.
  std::vector<jobPart> parts = {videoPart("/out/Goal.mov", {{3122, 108}, {1350, 48}})};
  outputMap made;
  auto got = stitchParts(parts, "", made, {});
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_EQ(got->size(), 2u);
  EXPECT_EQ((*got)[0].stitch->plan.Def.Name, "Field 360");
  EXPECT_EQ((*got)[1].stitch->plan.Def.Name, "Parapet 360 (scrolling)");

  // Both striped sizes (14868 × 324, 15144 × 96) divide by 4, so HAP alone suits them.
  outputMap again;
  // The empty second map keeps the first call's entries out of the clash check. 14868 is 4 × 3717,
  // 324 is 4 × 81, 15144 is 4 × 3786 and 96 is 4 × 24, so batchFormat keeps hap, which here
  // replaces the targets' own mov+mp4.
  auto hap = stitchParts(parts, "hap", again, {});
  ASSERT_TRUE(hap) << hap.error().message;
  EXPECT_EQ((*hap)[1].stitch->opt.Format, "hap");
}

}  // namespace
}  // namespace jobs
