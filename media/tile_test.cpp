/*
 * Pins the layout arithmetic and the exact filter graph text for a 16:9 source at height 80. The
 * graphs are compared as strings and ffmpeg is never run, so a change in filter order, labels or
 * flags fails here. The constants hold the common opening of a graph, and most tests compare only
 * what follows it.
 */
#include "media/tile.h"

#include <gtest/gtest.h>

using namespace media;
using screens::Gap;
using screens::Options;

namespace {

// 1920 / 1080 × 80 is 142.2, so one copy is 142 wide.
const VideoInfo kHD{.Width = 1920, .Height = 1080};  // tw 142 at height 80
const std::string kScale142 =
    "[0:v]scale=142:80:flags=lanczos+accurate_rnd+full_chroma_int+full_chroma_inp:out_color_matrix=bt601:"
    "out_range=tv,format=yuv444p,setsar=1[s0]";
// Each of these doubles the strip, giving 2, 4 and 8 copies; a test appends as many as its widest
// layout needs.
const std::string kDouble1 = ";[s0]split[a1][b1];[a1][b1]hstack=inputs=2[s1]";
const std::string kDouble2 = ";[s1]split[a2][b2];[a2][b2]hstack=inputs=2[s2]";
const std::string kDouble3 = ";[s2]split[a3][b3];[a3][b3]hstack=inputs=2[s3]";

// The defaults give a static picture without zones, so a test names only what it varies.
Options fit(std::string f, std::vector<Gap> gaps = {}, std::string content = "static") {
  Options o;
  o.Fit = std::move(f);
  o.Gaps = std::move(gaps);
  o.Content = std::move(content);
  return o;
}

}  // namespace

TEST(Tile, WorkedExamples) {
  // Seven copies make 994 columns and leave 6, so 3 go on each side. Seven need the 8-copy strip.
  EXPECT_EQ(FilterGraph(kHD, {1000, 80}, fit("center")),
            kScale142 + kDouble1 + kDouble2 + kDouble3 + ";[s3]crop=994:80:0:0,pad=1000:80:3:0:color=0x000000[pre]");
  // The zone leaves sections of 400 and 500. The first holds 2 copies (284, bars of 58), the
  // second 3 (426, bars of 37). Three copies need only two doublings, and both sections read the
  // same strip.
  EXPECT_EQ(
      FilterGraph(kHD, {1000, 80}, fit("center", {{400, 500}})),
      kScale142 + kDouble1 + kDouble2 +
          ";[s2]split=2[u0][u1];[u0]crop=284:80:0:0,pad=400:80:58:0:color=0x000000[t0];[u1]crop=426:80:0:0,"
          "pad=500:80:37:0:color=0x000000[t1];[t0]pad=500:80:0:0:color=black[c0];[t1]pad=500:80:0:0:color=black[c1];"
          "[c0][c1]hstack=inputs=2[pre]");
}

TEST(Tile, PlanLayout) {
  // The widths sit on the edges of the arithmetic: exactly 7 copies, one column more than an even
  // shortfall, and less than half a copy. "auto" is planned like "center".
  struct Case {
    const char* fit;
    int64_t w;
    int64_t tileW, tiles, offset, gapEnd;
    double stretch;
  } cases[] = {
      {"center", 1000, 142, 7, 3, 3, 0},      {"center", 994, 142, 7, 0, 0, 0},
      {"center", 100, 142, 1, -21, 0, 0},     {"center", 101, 142, 1, -20, 0, 0},
      {"auto", 300, 142, 2, 8, 8, 0},         {"cut", 1000, 142, 8, 0, 0, 0},
      {"cut", 994, 142, 7, 0, 0, 0},          {"wrap", 1000, 142, 7, 0, 0, 1000.0 / 994},
      {"wrap", 50, 142, 1, 0, 0, 50.0 / 142}, {"asis", 1000, 1000, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Layout l = PlanLayout(kHD, {c.w, 80}, fit(c.fit));
    EXPECT_EQ(l.TileW, c.tileW) << c.fit << " " << c.w;
    EXPECT_EQ(l.Tiles, c.tiles) << c.fit << " " << c.w;
    EXPECT_EQ(l.Offset, c.offset) << c.fit << " " << c.w;
    EXPECT_EQ(l.GapEnd, c.gapEnd) << c.fit << " " << c.w;
    EXPECT_DOUBLE_EQ(l.Stretch, c.stretch) << c.fit << " " << c.w;
  }
  // A zero stretch is left out of the JSON.
  EXPECT_EQ(*core::json::dump(toJSON(PlanLayout(kHD, {1000, 80}, fit("center")))),
            R"({"tileW":142,"tiles":7,"offset":3,"gapEnd":3})");
  // 1136 is exactly 8 × 142, so the stretch is 1, which is written because it isn't zero.
  EXPECT_EQ(*core::json::dump(toJSON(PlanLayout(kHD, {1136, 80}, fit("wrap")))),
            R"({"tileW":142,"tiles":8,"offset":0,"gapEnd":0,"stretch":1})");
}

TEST(Tile, Chains) {
  struct Case {
    const char* fit;
    int64_t w;
    const char* tail;  // after the last doubling
  } cases[] = {
      {"center", 994, ";[s3]crop=994:80:0:0"},  // exactly 7 tiles: no pad
      {"center", 100, ";[s0]crop=100:80:21:0"},
      {"wrap", 1000, ";[s3]crop=994:80:0:0,scale=1000:80:flags=lanczos+accurate_rnd+full_chroma_int+full_chroma_inp"},
      {"wrap", 994, ";[s3]crop=994:80:0:0"},
      {"cut", 1000, ";[s3]crop=1000:80:0:0"},
  };
  for (const auto& c : cases) {
    std::string g = tileGraph(kHD, 80, {c.w}, fit(c.fit));
    // The last ";[s" is where the finished strip is read, so the comparison starts after the
    // doublings whatever their number.
    EXPECT_EQ(g.substr(g.rfind(";[s")), c.tail) << c.fit << " " << c.w;
  }
  // Eight tiles of "cut" need three doublings; one tile none.
  EXPECT_NE(tileGraph(kHD, 80, {1000}, fit("cut")).find("[s3]"), std::string::npos);
  // 100 is narrower than a copy: no doubling, and the crop starts at column 21 to keep the middle.
  EXPECT_EQ(tileGraph(kHD, 80, {100}, fit("center")), kScale142 + ";[s0]crop=100:80:21:0");

  Options o = fit("center");
  o.EdgePad = true;
  // Spaces and lower case show that the colour is normalised before it goes into the graph.
  o.Background = " #1a2b3c ";
  // The three doubling texts have equal lengths, so one length times 3 skips them all.
  EXPECT_EQ(tileGraph(kHD, 80, {1000}, o).substr(kScale142.size() + 3 * kDouble1.size()),
            ";[s3]crop=994:80:0:0,pad=1000:80:3:0:color=0x1A2B3C,fillborders=left=3:right=3:mode=smear");
  EXPECT_EQ(tileGraph(kHD, 80, {100}, o), kScale142 + ";[s0]crop=100:80:21:0");  // no pad, no fillborders

  o.FPS = 29.97;
  // 29.97 has to come out as the exact fraction 30000/1001.
  EXPECT_EQ(asIsGraph({1000, 80}, o),
            "[0:v]scale=1000:80:flags=lanczos+accurate_rnd+full_chroma_int+full_chroma_inp:out_color_matrix=bt601:"
            "out_range=tv,format=yuv444p,setsar=1,fps=30000/1001");
  o.Fit = "asis";
  o.Gaps = {{400, 500}};  // zones are not applied as is
  EXPECT_EQ(FilterGraph(kHD, {1000, 80}, o), asIsGraph({1000, 80}, o) + "[pre]");
}

TEST(Tile, Zones) {
  // A zone at the left edge leaves one section laid out on its own.
  std::string g = FilterGraph(kHD, {1000, 80}, fit("center", {{0, 100}}));
  // Section 900 starts at column 100: 6 copies make 852, leaving bars of 24. The outer pad then
  // moves the piece right by 100.
  EXPECT_EQ(g.substr(g.rfind("[s")),
            "[s3]crop=852:80:0:0,pad=900:80:24:0:color=0x000000[t0];"
            "[t0]pad=1000:80:100:0:color=black[c0];[c0]null[pre]");
  // Scrolling content runs on across the zone: one 900 px image, cut in two.
  g = FilterGraph(kHD, {1000, 80}, fit("center", {{400, 500}}, "scrolling"));
  // The second crop starts at column 400 of the run, not 500, so the picture resumes where the
  // zone interrupted it.
  EXPECT_EQ(g.substr(g.find("[run]")),
            "[run];[run]split=2[r0][r1];[r0]crop=400:80:0:0,pad=500:80:0:0:color=black[c0];"
            "[r1]crop=500:80:400:0,pad=500:80:0:0:color=black[c1];[c0][c1]hstack=inputs=2[pre]");
  // "wrap" is continuous too; with one section the crop reads the run itself.
  g = FilterGraph(kHD, {1000, 80}, fit("wrap", {{900, 1000}}));
  // One section means no split, so the crop reads "[run]" and no "[r0]" exists.
  EXPECT_EQ(g.substr(g.find(";[run]")), ";[run]crop=900:80:0:0,pad=1000:80:0:0:color=black[c0];[c0]null[pre]");
  // Zones that take nothing away count as none.
  EXPECT_EQ(FilterGraph(kHD, {1000, 80}, fit("center", {{1000, 1200}})), FilterGraph(kHD, {1000, 80}, fit("center")));
}

// Tiles are 142 wide, so the switch lies at 142 and 284. The cases cover both sides, an unknown
// name treated like "auto", and named modes kept even where "auto" would choose otherwise. In the
// last case sections of 500 and 400 both hold two copies.
TEST(Tile, ResolveMode) {
  struct Case {
    const char* fit;
    int64_t w;
    std::vector<Gap> gaps;
    const char* want;
  } cases[] = {
      {"auto", 200, {}, "smart"},
      {"auto", 100, {}, "smart"},
      {"auto", 142, {}, "center"},
      {"auto", 284, {}, "center"},
      {"auto", 1000, {}, "center"},
      {"weird", 200, {}, "smart"},
      {"cut", 200, {}, "cut"},
      {"asis", 200, {}, "asis"},
      {"smart", 1000, {}, "smart"},
      {"wrap", 200, {}, "wrap"},
      {"center", 200, {}, "center"},
      {"auto", 1000, {{800, 900}}, "smart"},  // a 100 px section is narrower than a tile
      {"auto", 1000, {{500, 600}}, "center"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveMode(kHD, {c.w, 80}, fit(c.fit, c.gaps)), c.want) << c.fit << " " << c.w;
}

// Only one "#" is dropped, so "##123456" is refused, as are wrong lengths, colour names and
// non-hex letters.
TEST(Tile, BgHex) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {{"#1a2b3c", "1A2B3C"}, {"1a2b3c", "1A2B3C"},   {" #ffffff\t", "FFFFFF"}, {"#12345", "000000"},
               {"red", "000000"},     {"##123456", "000000"}, {"#12345g", "000000"},    {"", "000000"}};
  for (const auto& c : cases) EXPECT_EQ(bgHex(c.in), c.want) << c.in;
}
