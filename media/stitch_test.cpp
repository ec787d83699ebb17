/*
 * Checks the planning, layout, graph text and bitrate without running ffmpeg. Most cases use the
 * definitions of the "Optus Stadium" table, so a change to that table changes the numbers expected
 * here; small definitions made in place cover the edge cases.
 */
#include "media/stitch.h"

#include <gtest/gtest.h>

using namespace media;

namespace {
// Looks a definition up by name and throws when it is gone, so a renamed entry fails with a clear
// message. The reference points into the table, which has to outlive the call.
const screens::fullLength& def(const std::string& name) {
  for (const auto& d : screens::fullLengthTable("Optus Stadium"))
    if (d.Name == name) return d;
  throw std::runtime_error("no definition " + name);
}
}  // namespace

// Covers names with several qualifier words, a size that isn't last, spaces around the × sign, a
// capital X and mixed separators. The case of the stem itself has to survive.
TEST(Stitch, Stems) {
  struct {
    const char* path;
    const char* stem;
  } cases[] = {
      {"/out/Goal_Field_3122x108.mov", "Goal"},
      {"Goal parapet 2_1764x48.mov", "Goal"},
      {"goal parapet 1_1380x48.mp4", "goal"},
      {"Goal_3122x108_HAP.mov", "Goal_3122x108_HAP"},
      {"Sponsor Reel 1920 × 80.mp4", "Sponsor Reel"},
      {"Field_3122X108.mov", "Field"},  // the words would leave nothing
      {"Ad_Non_Scrolling-A.mov", "Ad"},
  };
  for (auto c : cases) EXPECT_EQ(stitchStem(c.path), c.stem) << c.path;
}

// The lower-case key joins tiles 0, 2, 3 and 5 under "goal", while 1 and 6 form "other" and 4
// stands alone. Plans come out by source first and by definition second, which is why both Goal
// parapets precede the one of Other.
TEST(Stitch, PlansPerSourceAndDefinition) {
  std::vector<stitchTile> tiles = {
      {"/o/Goal_Field_3122x108.mov", {3122, 108}},
      {"/o/Other_1380x48.mov", {1380, 48}},
      {"/o/goal parapet 1_1380x48.mp4", {1380, 48}},
      {"/o/Goal parapet 2_1764x48.mov", {1764, 48}},
      {"/o/Goal_Field_3122x108_again.mov", {3122, 108}},  // a stem of its own
      {"/o/Goal_1350x48.mov", {1350, 48}},
      {"/o/Other_1764x48.mov", {1764, 48}},
  };
  auto plans = planStitches("Optus Stadium", tiles);
  ASSERT_EQ(plans.size(), 5u);
  EXPECT_EQ(plans[0].Def.Name, "Field 360");
  EXPECT_EQ(plans[0].Stem, "Goal");
  EXPECT_EQ(plans[0].Tiles, std::vector<int>{0});
  EXPECT_EQ(plans[1].Def.Name, "Parapet 360");
  // The indexes follow the definition's tile order, 1380 before 1764, and not the order of the
  // offered list.
  EXPECT_EQ(plans[1].Tiles, (std::vector<int>{2, 3}));
  EXPECT_EQ(plans[2].Def.Name, "Parapet 360 (scrolling)");
  EXPECT_EQ(plans[2].Tiles, std::vector<int>{5});
  EXPECT_EQ(plans[3].Def.Name, "Parapet 360");
  EXPECT_EQ(plans[3].Stem, "Other");
  EXPECT_EQ(plans[3].Tiles, (std::vector<int>{1, 6}));
  EXPECT_EQ(plans[4].Stem, "Goal_Field_3122x108_again");
  EXPECT_EQ(plans[4].Tiles, std::vector<int>{4});
  // 34344 columns in rows of 14868 need three rows, and 3 × 108 gives the height of 324.
  EXPECT_EQ(stitchName("/o", plans[0]), "/o/Goal_FIELD360_STRIPED_14868x324");
  EXPECT_TRUE(planStitches("Nowhere", tiles).empty());
}

TEST(Stitch, Placements) {
  auto field = placements(def("Field 360"));
  ASSERT_EQ(field.size(), 11u);
  // Eleven tiles cover 34342 of 34344 columns; the two left over are halved, so the first tile
  // starts at 1.
  EXPECT_EQ(field[0], (placement{0, 1, 3122}));
  EXPECT_EQ(field[10], (placement{0, 1 + 10 * 3122, 3122}));

  auto parapet = placements(def("Parapet 360"));
  ASSERT_EQ(parapet.size(), 16u);
  EXPECT_EQ(parapet[1], (placement{1, 1380, 1764}));
  // Eight pairs of 1380 + 1764 fill the 25152 exactly, so nothing is moved or cut.
  EXPECT_EQ(parapet.back().x + parapet.back().w, 25152);

  auto scrolling = placements(def("Parapet 360 (scrolling)"));
  ASSERT_EQ(scrolling.size(), 19u);
  // Eighteen tiles of 1350 reach column 24300, and the nineteenth is cut to the remaining 852.
  EXPECT_EQ(scrolling.back(), (placement{0, 18 * 1350, 852}));

  screens::fullLength narrow{"n", "_N", 100, 20, 100, {{300, 20}}, true, ""};
  EXPECT_TRUE(placements(narrow).empty());  // nothing whole fits
  // The same tile is cut to 100 columns once pieces are allowed.
  narrow.Whole = false;
  EXPECT_EQ(placements(narrow), (std::vector<placement>{{0, 0, 100}}));
}

TEST(Stitch, Graphs) {
  std::string labels;
  for (int j = 0; j <= 10; ++j) labels += fmt::format("[t0_{}]", j);
  // Compares the complete text, so the order of the chains and labels counts too. The last row
  // starts at 29736 and has 4608 columns left, which are padded to 14868.
  EXPECT_EQ(stitchGraph("#000000", 50, def("Field 360")),
            "[0:v]fps=50,setsar=1,format=yuv444p,split=11" + labels + ";" + labels +
                "hstack=inputs=11[strip];[strip]pad=34344:108:1:0:color=0x000000[full]"
                ";[full]split=3[r0][r1][r2];[r0]crop=14868:108:0:0[s0];[r1]crop=14868:108:14868:0[s1]"
                ";[r2]crop=4608:108:29736:0,pad=14868:108:0:0:color=0x000000[s2];[s0][s1][s2]vstack=inputs=3[v]");

  std::string parapet = stitchGraph("#1a2b3c", 25, def("Parapet 360"));
  EXPECT_NE(parapet.find("[0:v]fps=25,setsar=1,format=yuv444p,split=8[t0_0]"), std::string::npos);
  EXPECT_NE(parapet.find("[1:v]fps=25,setsar=1,format=yuv444p,split=8[t1_0]"), std::string::npos);
  // The labels alternate between the two tiles, each with its own running number.
  EXPECT_NE(parapet.find("[t0_0][t1_0][t0_1][t1_1]"), std::string::npos);
  // The strip is already full, so null stands in place of a pad.
  EXPECT_NE(parapet.find("hstack=inputs=16[strip];[strip]null[full];[full]split=2[r0][r1]"), std::string::npos);
  EXPECT_NE(parapet.find("[r1]crop=10008:48:15144:0,pad=15144:48:0:0:color=0x1a2b3c[s1]"), std::string::npos)
      << parapet;

  // "#12345" has only five digits and so falls back to black.
  std::string scrolling = stitchGraph("#12345", 29.97, def("Parapet 360 (scrolling)"));
  EXPECT_NE(scrolling.find("fps=30000/1001"), std::string::npos);
  // The crop label takes the number of the placement, here 18, counted from 0.
  EXPECT_NE(scrolling.find(";[t0_18]crop=852:48:0:0[c18];"), std::string::npos);
  EXPECT_NE(scrolling.find("[t0_17][c18]hstack=inputs=19[strip];[strip]null[full]"), std::string::npos);
  EXPECT_NE(scrolling.find("color=black[s1]"), std::string::npos);  // not a six-digit colour

  // Two tiles cover 240 of 300 columns, so 30 stay free on each side, and the single row isn't
  // folded.
  screens::fullLength one{"n", "_N", 300, 20, 400, {{120, 20}}, true, ""};
  EXPECT_EQ(stitchGraph("#ff0000", 30, one),
            "[0:v]fps=30,setsar=1,format=yuv444p,split=2[t0_0][t0_1];[t0_0][t0_1]hstack=inputs=2[strip]"
            ";[strip]pad=300:20:30:0:color=0xff0000[full];[full]null[v]");
  // Six characters follow the "#", so the length check passes and the digit check has to reject
  // the quote.
  EXPECT_EQ(stitchGraph("#ff00\"0", 30, one).find("0xff00"), std::string::npos);
}

TEST(Stitch, Bitrate) {
  screens::Options o;
  // 14868 × 324 × 10 / 1072640 is about 44.91.
  EXPECT_NEAR(stitchBitrate(14868, 324, o), 44.91, 0.01);
  EXPECT_EQ(stitchBitrate(13408, 80, o), 10);
  EXPECT_EQ(stitchBitrate(1920, 80, o), 10);  // never below the chosen rate
  o.BitrateMbps = 20;
  // The formula gives about 224 here, so the cap decides.
  EXPECT_EQ(stitchBitrate(30000, 400, o), 50);
  o.BitrateMbps = 60;
  // A chosen rate above the cap is kept as it is.
  EXPECT_EQ(stitchBitrate(30000, 400, o), 60);
}
