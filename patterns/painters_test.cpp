// The pictures of every kind, checked at the pixels their geometry fixes.
#include <gtest/gtest.h>

#include "patterns/gen.h"
#include "patterns/maps.h"
#include "patterns/moving.h"
#include "patterns/slate.h"
#include "patterns/sync.h"

namespace patterns {
namespace {

using rgb3 = std::array<uint8_t, 3>;
constexpr rgb3 kWhite{255, 255, 255}, kBlack{0, 0, 0}, kGreen{0, 255, 0}, kRed{255, 0, 0};

struct shot {
  int64_t w;
  std::vector<uint8_t> rgb;
  rgb3 at(int64_t x, int64_t y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

patternGen make(int64_t w, int64_t h, double fps, Pattern p, genInfo info = {}) {
  auto normed = norm(p);
  EXPECT_TRUE(normed) << (normed ? "" : normed.error().message);
  return newPatternGenInfo(w, h, fps, 2, *normed, info);
}

shot frameOf(const patternGen& g, int64_t n) {
  shot s{g.w, {}};
  g.frame(n, s.rgb);
  return s;
}

struct pixelCase {
  int64_t x, y;
  rgb3 want;
};

void expectPixels(const shot& s, std::initializer_list<pixelCase> cases, const char* what) {
  for (const auto& c : cases) EXPECT_EQ(s.at(c.x, c.y), c.want) << what << " at " << c.x << "," << c.y;
}

TEST(ModuleMap, CellsAndLabels) {
  const std::vector<screens::segment> one{{0, 1920}};
  auto plain = moduleCells(80, 80, 80, 0, 0, one);
  ASSERT_EQ(plain.size(), 24u);
  EXPECT_EQ(plain.front().label, "01");
  EXPECT_EQ(plain.back().label, "24");
  auto cabs = moduleCells(80, 80, 80, 4, 1, one);
  EXPECT_EQ(cabs[0].label, "1.1");
  EXPECT_EQ(cabs[3].label, "1.4");
  EXPECT_EQ(cabs[4].label, "2.1");
  EXPECT_EQ(cabs[23].label, "6.4");
  EXPECT_TRUE(cabs[4].cabLeft);
  EXPECT_FALSE(cabs[5].cabLeft);
  EXPECT_TRUE(cabs[5].cabTop);

  // Two runs: the grid restarts at the second run and cabinet numbers carry on.
  auto two = moduleCells(80, 80, 80, 2, 1, {{0, 200}, {300, 160}});
  ASSERT_EQ(two.size(), 5u);  // 3 columns (the last cut to 40) and 2
  EXPECT_EQ(two[2].r, (screens::Rect{160, 0, 200, 80}));
  EXPECT_EQ(two[3].r.left, 300);
  EXPECT_EQ(two[3].label, "3.1");
  EXPECT_EQ(two[3].col, 3);

  // Modules taller than the screen give one clipped row.
  auto tall = moduleCells(80, 80, 200, 0, 0, one);
  EXPECT_EQ(tall.size(), 24u);
  EXPECT_EQ(tall[0].r.bottom, 80);
}

TEST(ModuleMap, Pictures) {
  auto g = make(1920, 80, 25, {.Kind = "modules", .ModuleW = 80, .ModuleH = 80, .CabW = 4, .CabH = 1, .NoBadge = true});
  auto s = frameOf(g, 0);
  expectPixels(s,
               {{10, 40, {215, 35, 35}},
                {90, 40, {30, 170, 60}},
                {170, 40, {35, 80, 220}},
                {79, 70, kWhite},            // the cell's outline
                {321, 40, {255, 210, 0}},    // the second cabinet's left edge
                {330, 1, {255, 210, 0}}},    // the cabinets' top edge
               "module map");
  // The caption box sits white in the middle of the run, over the cells.
  int white = 0;
  for (int64_t x = 700; x < 1220; ++x) white += s.at(x, 40) == kWhite;
  EXPECT_GT(white, 100);
}

TEST(Grid, SeamLinesBracketsAndCrosses) {
  auto g = make(320, 80, 25, {.Kind = "grid", .ModuleW = 80, .ModuleH = 80, .NoBadge = true});
  auto s = frameOf(g, 0);
  expectPixels(s,
               {{3, 42, kGreen},             // the run's end columns
                {4, 42, kBlack},
                {316, 42, kRed},
                {136, 30, {55, 55, 55}},     // a line every 8 px
                {192, 30, {110, 110, 110}},  // brighter every 64
                {137, 30, kBlack},
                {120, 40, {0, 230, 80}},     // the cell's centre cross
                {136, 40, {0, 230, 80}},     // arms 80 ÷ 5 = 16 long
                {137, 40, {55, 55, 55}},
                {82, 2, {255, 40, 40}},      // a corner bracket, 20 px along
                {101, 2, {255, 40, 40}},
                {102, 2, kBlack},
                {80, 50, kWhite}},           // the cell's outline
               "grid");
}

TEST(GreyRamps, StepsAndRamps) {
  auto g = make(64, 32, 25, {.Kind = "grey", .NoBadge = true});
  auto s = frameOf(g, 0);
  expectPixels(s,
               {{0, 5, kBlack},
                {6, 5, {26, 26, 26}},
                {30, 5, {128, 128, 128}},
                {60, 15, kWhite},
                {63, 17, kWhite},    // the grey ramp reaches white at the run's end
                {63, 21, kRed},
                {63, 25, kGreen},
                {63, 30, {0, 0, 255}},
                {0, 30, kBlack}},
               "grey 64 × 32");
  // An 8-pixel ribbon: four rows of steps and one white ramp of four rows.
  auto low = frameOf(make(64, 8, 25, {.Kind = "grey", .NoBadge = true}), 0);
  expectPixels(low, {{30, 3, {128, 128, 128}}, {63, 4, kWhite}, {63, 7, kWhite}, {0, 7, kBlack}}, "grey 64 × 8");
}

TEST(MovingTest, BandsRulerAndTopLayer) {
  auto g = make(13408, 80, 50, {.Kind = "test", .MoveSecs = 1});
  EXPECT_EQ((std::array<int64_t, 6>{g.a0, g.a1, g.b0, g.b1, g.c0, g.c1}),
            (std::array<int64_t, 6>{2, 24, 25, 51, 52, 78}));
  auto first = frameOf(g, 0);
  expectPixels(first,
               {{100, 10, kGreen},             // bars: the fourth, green
                {300, 10, {44, 44, 44}},       // rising greys
                {600, 10, {167, 167, 167}},    // falling greys
                {100, 24, {90, 90, 90}},       // separators
                {100, 51, {90, 90, 90}},
                {28, 52, kWhite},              // a diagonal line, 2 px wide every 16
                {29, 52, kWhite},
                {30, 52, kBlack},
                {0, 40, kWhite},               // the border of the run
                {13407, 40, kWhite},
                {100, 0, kWhite},
                {100, 79, kWhite},
                {2, 40, kGreen},               // end columns inside the border
                {13405, 40, kRed}},
               "moving test, first frame");
  // On the first frame the inverted bar covers columns 0 to 15.
  EXPECT_EQ(first.at(6, 10), (rgb3{0, 0, 0}));  // white bar inverted

  auto last = frameOf(g, g.frames - 1);
  expectPixels(last,
               {{8, 25, {120, 120, 120}},      // short ticks every 8 px
                {8, 29, kBlack},
                {64, 37, {200, 200, 200}},     // longer ticks every 64
                {64, 38, kBlack},
                {512, 50, kWhite}},            // full ticks at the number spacing
               "moving test, last frame");
  // The last frame has the bar at the right end: columns w − 16 to w − 5 inverted
  // (the last four are red, the last one white).
  std::vector<uint8_t> plain(13408 * 80 * 3);
  moving(g, g.moveFrames - 1, plain.data());
  shot bands{13408, plain};
  EXPECT_EQ(last.at(13392, 10)[0], 255 - bands.at(13392, 10)[0]);
  EXPECT_EQ(last.at(13391, 10), bands.at(13391, 10));
}

TEST(MovingTest, SweepUsesTheFramesItHas) {
  // 3 × 13 frames of colour leave 24 frames: the last still reaches the right end.
  auto g =
      make(64, 32, 25,
           {.Kind = "test", .Colours = {"red", "green", "blue"}, .ColourSecs = 0.5, .MoveSecs = 1, .NoBadge = true});
  std::vector<uint8_t> plain(64 * 32 * 3);
  moving(g, 23, plain.data());
  auto last = frameOf(g, g.frames - 1);
  shot bands{64, plain};
  EXPECT_EQ(last.at(48, 10)[0], 255 - bands.at(48, 10)[0]);
  EXPECT_EQ(last.at(47, 10), bands.at(47, 10));

  // A 1-second test at 50 fps steps the bar in 49 equal steps; one frame stays left.
  auto fifty = make(1000, 80, 50, {.Kind = "test", .MoveSecs = 1, .NoBadge = true});
  EXPECT_EQ(fifty.moveFrames, 50);
  auto one = make(1000, 80, 50, {.Kind = "test", .MoveSecs = 0.02, .NoBadge = true});
  EXPECT_EQ(one.moveFrames, 1);
  std::vector<uint8_t> b(1000 * 80 * 3);
  moving(one, 0, b.data());
  const shot bandsOne{1000, b};
  EXPECT_EQ(frameOf(one, 0).at(10, 10)[1], 255 - bandsOne.at(10, 10)[1]);
}

TEST(MovingTest, LowRibbonsAndNarrowRulers) {
  auto low = make(640, 8, 25, {.Kind = "test", .MoveSecs = 1, .NoBadge = true});
  EXPECT_EQ(low.c0, low.b1);  // no line band
  EXPECT_EQ(low.c1, low.b1);

  auto hasColour = [](const std::vector<uint8_t>& rgb, rgb3 c) {
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      if (rgb[i] == c[0] && rgb[i + 1] == c[1] && rgb[i + 2] == c[2]) return true;
    return false;
  };
  auto wide = rulerStrip(2000, 26, 80, "", 50);
  EXPECT_TRUE(hasColour(wide, {255, 210, 0}));   // the size text
  EXPECT_TRUE(hasColour(wide, {255, 80, 80}));   // END 2000
  auto narrow = rulerStrip(100, 26, 80, "", 50);  // no room for the size text
  EXPECT_FALSE(hasColour(narrow, {255, 210, 0}));
  EXPECT_TRUE(hasColour(narrow, {255, 80, 80}));
}

TEST(Slate, BlocksAndBadge) {
  slateText text{{"ARENA · NORTH", "13408 × 80 px · 50 fps · 30 s", "File: Venue slate_13408x80 · made 7 Mar 2026"},
                 {{255, 255, 255}, {255, 210, 0}, {170, 180, 200}}};
  EXPECT_EQ(text.shortForm().lines[2], "File: Venue slate_13408x80");
  auto block = slateBlock(80, 1, text, badgeOfHeight(64), 13408, false, 80);
  ASSERT_TRUE(block);
  EXPECT_TRUE(block->badgeDrawn);
  EXPECT_GE(block->block.H, 80);  // as high as the three lines need
  const uint8_t* bar = &block->block.Pix[(40 * block->block.W + 1) * 4];
  EXPECT_EQ((rgb3{bar[0], bar[1], bar[2]}), (rgb3{40, 200, 240}));
  EXPECT_FALSE(slateBlock(80, 1, text, badgeOfHeight(64), 30, false, 80));  // too narrow for any text

  EXPECT_EQ(nonEmpty({" Arena ", "", "  ", "North"}), (std::vector<std::string>{"Arena", "North"}));

  // A run too narrow for a block leaves its part black and ends with the end card.
  auto g = make(13408, 80, 25, {.Kind = "slate"}, {.Gaps = {{.From = 30, .To = 60}}});
  EXPECT_TRUE(g.logoCard);
  auto s = frameOf(g, 0);
  EXPECT_EQ(s.at(15, 40), kBlack);
  auto whole = make(13408, 80, 25, {.Kind = "slate"});
  EXPECT_FALSE(whole.logoCard);
  // The progress bar is drawn over the still.
  EXPECT_EQ(frameOf(whole, whole.frames - 1).at(13000, 79), (rgb3{40, 200, 240}));
}

TEST(Sync, Timecodes) {
  struct {
    const char* start;
    double fps;
    int64_t n;
    const char* want;
  } cases[] = {{"10:00:00:00", 25, 0, "10:00:00:00"}, {"10:00:00:00", 25, 25, "10:00:01:00"},
               {"", 29.97, 1800, "00:01:00;02"},      {"", 29.97, 1799, "00:00:59;29"},
               {"10:00:00:40", 25, 0, "10:00:00:24"}, {"10:00:00:00", 50, 3, "10:00:00:01"},
               {"23:59:59:24", 25, 1, "00:00:00:00"}};
  for (const auto& c : cases) {
    auto d = newSyncDraw(1920, 80, c.start, {{0, 1920}}, c.fps);
    EXPECT_EQ(d.timecode(c.n, c.fps), c.want) << c.start << " at " << c.fps << " frame " << c.n;
  }
}

TEST(Sync, StripSweepAndFlash) {
  auto g = make(13408, 80, 50, {.Kind = "sync", .TCStart = "10:00:00:00"});
  EXPECT_EQ(g.sync.cells, 50);
  EXPECT_FALSE(g.sync.blocks.empty());
  EXPECT_EQ(g.roomAbove(), 58);
  const int64_t y = g.sync.rows[0] + g.sync.sh / 2;  // between the block rows' text and strip
  auto f0 = frameOf(g, 0), f4 = frameOf(g, 4), f5 = frameOf(g, 5), f100 = frameOf(g, 100);
  EXPECT_EQ(f4.at(5000, 0), kWhite);  // the flash lasts 5 frames of every 50
  EXPECT_EQ(f5.at(5000, 0), kBlack);
  EXPECT_EQ(f0.at(6, 79), kWhite);
  EXPECT_EQ(f0.at(6, 62), (rgb3{0, 200, 255}));  // the sweep, at the left on frame 0 and 100
  EXPECT_EQ(f100.at(6, 62), (rgb3{0, 200, 255}));
  EXPECT_EQ(f0.at(2, 62), kGreen);
  (void)y;

  // A run narrower than a block gets none but still has its sweep, flash and ends.
  auto narrow = make(400, 80, 50, {.Kind = "sync", .NoBadge = true}, {.Gaps = {{.From = 40, .To = 400}}});
  EXPECT_TRUE(narrow.sync.blocks.empty());
  EXPECT_EQ(frameOf(narrow, 0).at(0, 40), kGreen);
}

TEST(Motion, BandsAndLabels) {
  auto g = make(13408, 80, 50, {.Kind = "motion"});
  ASSERT_EQ(g.motion.size(), 3u);
  EXPECT_EQ((std::array<int64_t, 6>{g.motion[0].y0, g.motion[0].y1, g.motion[1].y0, g.motion[1].y1, g.motion[2].y0,
                                    g.motion[2].y1}),
            (std::array<int64_t, 6>{2, 19, 20, 38, 39, 57}));
  for (const auto& b : g.motion) EXPECT_TRUE(b.label);
  auto s = frameOf(g, 1);
  expectPixels(s,
               {{500, 1, {90, 90, 90}},
                {500, 57, {90, 90, 90}},
                {2 + 16 * 40, 10, kWhite},
                {3 + 16 * 40, 10, kBlack},
                {8 + 32 * 100, 30, kWhite},
                {24 + 64 * 100 + 1, 45, kWhite},
                {24 + 64 * 100 + 2, 45, kBlack}},
               "motion frame 1");
  auto low = make(640, 20, 50, {.Kind = "motion"});
  for (const auto& b : low.motion) EXPECT_FALSE(b.label);
}

}  // namespace
}  // namespace patterns
