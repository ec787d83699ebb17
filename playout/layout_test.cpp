/*
 * Checks the layout rules through their exact user messages, and the row arithmetic through the
 * spans themselves. The table test builds a canvas and its ribbons separately, joins them in the
 * loop and compares the message, where an empty one means the show can play. The second test calls
 * the row splitter directly with numbers that are in range, since the splitter does no checking.
 */
#include "playout/layout.h"

#include <gtest/gtest.h>

namespace playout {
namespace {

// A rowW of 0 gives rows as wide as the canvas; the cases with -5 and 3000 on a 1920 canvas end up
// at the same width.
PlayShow canvas(int64_t w, int64_t h, int64_t rowW = 0, double fps = 50) {
  PlayShow s;
  s.Output = {.W = w, .H = h, .RowW = rowW, .FPS = fps};
  return s;
}
PlayRibbon ribbon(std::string name, int64_t w, int64_t h, int64_t x0 = 0, int64_t y = 0, bool off = false) {
  return {std::move(name), w, h, x0, y, off};
}
// Turns a pass into an empty string, so one comparison covers both outcomes.
std::string check(const PlayShow& s) {
  auto r = checkLayout(s);
  return r ? "" : r.error().message;
}

// Each bad case breaks the rule it is named for and no earlier one, because only the first broken
// rule is reported. The twins that are off fail on their name, while "A" and "A " get past the
// name test and fail only because nothing is on.
TEST(Layout, Rules) {
  struct tc {
    const char* what;
    PlayShow show;
    std::vector<PlayRibbon> ribbons;
    std::string want;
  };
  const std::string size = "The output size must be between 16 and 8192 pixels each way.";
  const std::string rate = "The frame rate must be between 1 and 120.";
  const std::string ribbonStart = "A’s first row must start between 0 and 1919 px in.";
  tc cases[] = {
      {"smallest canvas", canvas(16, 16), {ribbon("A", 16, 16)}, ""},
      {"too wide", canvas(8194, 1080), {ribbon("A", 16, 16)}, size},
      {"too small", canvas(1920, 14), {ribbon("A", 16, 8)}, size},
      {"odd width",
       canvas(1921, 1080),
       {ribbon("A", 16, 16)},
       "The output size must be even numbers of pixels (H.264 needs that)."},
      {"rate 0", canvas(1920, 1080, 0, 0), {ribbon("A", 16, 16)}, ""},
      {"rate 120", canvas(1920, 1080, 0, 120), {ribbon("A", 16, 16)}, ""},
      {"rate 0.5", canvas(1920, 1080, 0, 0.5), {ribbon("A", 16, 16)}, rate},
      {"rate -1", canvas(1920, 1080, 0, -1), {ribbon("A", 16, 16)}, rate},
      {"rate 120.5", canvas(1920, 1080, 0, 120.5), {ribbon("A", 16, 16)}, rate},
      {"x0 = R, row width 0", canvas(1920, 1080, 0), {ribbon("A", 100, 16, 1920)}, ribbonStart},
      {"x0 = R, row width negative", canvas(1920, 1080, -5), {ribbon("A", 100, 16, 1920)}, ribbonStart},
      {"x0 = R, row width above w", canvas(1920, 1080, 3000), {ribbon("A", 100, 16, 1920)}, ribbonStart},
      {"x0 = R of a set row width",
       canvas(1920, 1080, 960),
       {ribbon("A", 100, 16, 960)},
       "A’s first row must start between 0 and 959 px in."},
      {"x0 negative", canvas(1920, 1080), {ribbon("A", 100, 16, -1)}, ribbonStart},
      {"blank name", canvas(1920, 1080), {ribbon(" \t", 100, 16)}, "Every ribbon needs a name."},
      {"off twins",
       canvas(1920, 1080),
       {ribbon("A", 100, 16, 0, 0, true), ribbon("A", 100, 16, 0, 0, true)},
       "Two ribbons are called “A”: give each its own name."},
      {"a trailing space makes another name",
       canvas(1920, 1080),
       {ribbon("A", 100, 16, 0, 0, true), ribbon("A ", 100, 16, 0, 0, true)},
       "Tick at least one ribbon to play to."},
      {"no ribbons", canvas(1920, 1080), {}, "Tick at least one ribbon to play to."},
      {"too narrow", canvas(1920, 1080), {ribbon("A", 1, 80)}, "A is 1 × 80, which can't go on a 1920 × 1080 output."},
      {"taller than the canvas",
       canvas(1920, 1080),
       {ribbon("A", 100, 1082)},
       "A is 100 × 1082, which can't go on a 1920 × 1080 output."},
      {"too long",
       canvas(1920, 1080),
       {ribbon("A", 65537, 2)},
       "A is 65537 × 2, which can't go on a 1920 × 1080 output."},
      {"above line 0", canvas(1920, 1080), {ribbon("A", 100, 16, 0, -1)}, "A must start on line 0 or lower."},
      {"13408 wide, exactly the canvas height", canvas(1920, 1080), {ribbon("A", 13408, 80, 0, 520)}, ""},
      {"one line too low",
       canvas(1920, 1080),
       {ribbon("A", 13408, 80, 0, 521)},
       "A needs 7 rows of 80 px from line 521, down to line 1081: more than the output’s 1080 lines."},
      {"one row",
       canvas(1920, 1080),
       {ribbon("A", 100, 80, 0, 1001)},
       "A needs 1 row of 80 px from line 1001, down to line 1081: more than the output’s 1080 lines."},
      {"a line number that would wrap",
       canvas(1920, 1080),
       {ribbon("A", 13408, 80, 0, 9223372036854775000)},
       "A needs 7 rows of 80 px from line 9223372036854775000, down to line 9223372036854775560: more than the "
       "output’s 1080 lines."},
      {"touching rows", canvas(1920, 1080), {ribbon("A", 1920, 40), ribbon("B", 1920, 40, 0, 40)}, ""},
      {"one shared line",
       canvas(1920, 1080),
       {ribbon("A", 1920, 40), ribbon("B", 1920, 40, 0, 39)},
       "A and B overlap on the output (lines 39 to 39)."},
      {"side by side on one line", canvas(1920, 1080), {ribbon("A", 900, 40), ribbon("B", 1000, 40, 900)}, ""},
      {"on a second row",
       canvas(1920, 1080),
       {ribbon("A", 2000, 40), ribbon("B", 100, 40, 50, 40)},
       "A and B overlap on the output (lines 40 to 79)."},
      {"beside a short last row", canvas(1920, 1080), {ribbon("A", 2000, 40), ribbon("B", 100, 40, 100, 40)}, ""},
      {"an off ribbon overlaps nothing",
       canvas(1920, 1080),
       {ribbon("A", 1920, 40), ribbon("B", 1920, 40, 0, 0, true)},
       ""},
  };
  for (auto& c : cases) {
    // The canvas helper fills in the output alone, so the ribbons have to be added before the
    // check.
    c.show.Ribbons = c.ribbons;
    EXPECT_EQ(check(c.show), c.want) << c.what;
  }
}

TEST(Layout, RowsOfALongRibbon) {
  auto rows = ribbonRows(ribbon("Bowl", 13408, 80, 0, 0), 1920);
  ASSERT_EQ(rows.size(), 7u);
  // Six full rows hold 6 × 1920 = 11520 columns, which leaves 13408 - 11520 = 1888 for the last
  // one.
  EXPECT_EQ(rows[6].x1 - rows[6].x0, 1888);
  EXPECT_EQ(rows[6].src, 11520);
  EXPECT_EQ(rows[6].y0, 480);
  // Started 100 in: the first row is 1820 wide, later rows start at column 0.
  rows = ribbonRows(ribbon("A", 2000, 40, 100, 10), 1920);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].x0, 100);
  EXPECT_EQ(rows[0].x1, 1920);
  EXPECT_EQ(rows[1].x0, 0);
  // 2000 - 1820 = 180 columns are left, and they continue from source column 1820 without a gap.
  EXPECT_EQ(rows[1].x1, 180);
  EXPECT_EQ(rows[1].src, 1820);
  EXPECT_EQ(rows[1].y0, 50);
  EXPECT_EQ(rows[1].y1, 90);
}

}  // namespace
}  // namespace playout
