/*
 * Checks how blackout zones cut a screen's width into sections, and how those sections become a
 * key, a summary text and layout widths. The first test runs one table of widths and zones through
 * four functions, so their answers must agree on the same input. Later tests cover the stricter
 * check of zones, the effect of content and fit, and the JSON form of a zone.
 */
#include "screens/gaps.h"

#include <gtest/gtest.h>

#include "screens/gap_layout.h"
#include "screens/options.h"
#include "screens/screens.h"

using namespace screens;

namespace {

// Sets just the three options that the zone functions are tested with here. The defaults, fit
// "auto" and no zones, let a test name only what it varies.
Options kind(std::string content, std::string fit = "auto", std::vector<Gap> gaps = {}) {
  Options o;
  o.Content = std::move(content);
  o.Fit = std::move(fit);
  o.Gaps = std::move(gaps);
  return o;
}

}  // namespace

TEST(Gaps, SectionsKeysAndWords) {
  struct {
    int64_t w;
    std::vector<Gap> gaps;
    std::vector<segment> secs;
    // True also when nothing is left to lay out, even for width 0 without zones. An empty key
    // therefore does not mean that there are no zones: the key is empty both for an uncut screen
    // and for a fully covered one.
    bool has;
    std::string key, words;
  } cases[] = {
      {8092,
       {{3783, 4309}},
       {{0, 3783}, {4309, 3783}},
       true,
       "0+3783,4309+3783,",
       "1 blackout zone, 2 sections laid out on their own"},
      {21392,
       {{0, 1624}, {9156, 10780}, {20658, 21392}},
       {{1624, 7532}, {10780, 9878}},
       true,
       "1624+7532,10780+9878,",
       "3 blackout zones, 2 sections laid out on their own"},
      {7936,
       {{1307, 1317}, {6619, 6629}},
       {{0, 1307}, {1317, 5302}, {6629, 1307}},
       true,
       "0+1307,1317+5302,6629+1307,",
       "2 blackout zones, 3 sections laid out on their own"},
      // Measured from the right edge.
      {1000, {{0, 100, "right"}}, {{0, 900}}, true, "0+900,", "1 blackout zone, 1 section laid out on their own"},
      // Reversed ends; overlapping zones act as one.
      {1000,
       {{300, 100}, {200, 400}},
       {{0, 100}, {400, 600}},
       true,
       "0+100,400+600,",
       "1 blackout zone, 2 sections laid out on their own"},
      // Touching zones act as one.
      {1000,
       {{100, 200}, {200, 300}},
       {{0, 100}, {300, 700}},
       true,
       "0+100,300+700,",
       "1 blackout zone, 2 sections laid out on their own"},
      // Any side but exactly "right" measures from the left.
      {1000, {{0, 100, "Right"}}, {{100, 900}}, true, "100+900,", "1 blackout zone, 1 section laid out on their own"},
      // Clamped away, or no width: no zones.
      {1000, {{1000, 1200}}, {{0, 1000}}, false, "", "0 blackout zones, 1 section laid out on their own"},
      {1000, {{500, 500}}, {{0, 1000}}, false, "", "0 blackout zones, 1 section laid out on their own"},
      {1000, {}, {{0, 1000}}, false, "", "0 blackout zones, 1 section laid out on their own"},
      // Everything covered.
      {1000, {{0, 1000}}, {}, true, "", "the blackout zones cover the whole screen"},
      {0, {}, {}, true, "", "the blackout zones cover the whole screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " w=" + std::to_string(c.w));
    EXPECT_EQ(sections(c.w, c.gaps), c.secs);
    EXPECT_EQ(hasGaps(c.w, c.gaps), c.has);
    EXPECT_EQ(gapsKey(c.w, c.gaps), c.key);
    // Static content with fit "auto" is needed for the "laid out on their own" texts. Scrolling
    // content or fit "wrap" gives another ending, tested in LayoutWidthsAndCarriedWords.
    EXPECT_EQ(gapWords({c.w, 100}, kind("static", "auto", c.gaps)), c.words);
  }
}

TEST(Gaps, SameSectionsSameKey) {
  // On 1000 px, 0 to 100 from the right is 900 to 1000 from the left, so both leave the one
  // section 0+900. The key depends on the sections left over, not on how a zone was written.
  EXPECT_EQ(gapsKey(1000, {{0, 100, "right"}}), gapsKey(1000, {{900, 1000, "left"}}));
  EXPECT_EQ(gapsKey(1000, {{0, 100, "right"}}), gapsKey(1000, {{1000, 900}}));
}

// Stricter than sections(), which clamps a zone past the edge and reads "Right" as left: here both
// are errors. Reversed and overlapping zones stay valid. Messages count zones from 1 and name the
// first bad one. A wrong side is reported before a missing width, as the "up" row shows.
TEST(Gaps, ValidGaps) {
  struct {
    int64_t w;
    std::vector<Gap> gaps;
    std::string err;  // "" when valid
  } cases[] = {
      {1000, {}, ""},
      {1000, {{300, 100}, {200, 400, "left"}, {0, 50, "right"}}, ""},
      {1000, {{0, 100, "Right"}}, "blackout zone 1: measure from the left or the right"},
      {1000, {{1000, 1200}}, "blackout zone 1 is outside the 1000 px screen"},
      {1000, {{10, 20}, {-1, 20}}, "blackout zone 2 is outside the 1000 px screen"},
      {1000, {{500, 500}, {0, 2000}}, "blackout zone 1 has no width"},
      {1000, {{500, 500, "up"}}, "blackout zone 1: measure from the left or the right"},
      {1000, {{0, 1000}}, "the blackout zones cover the whole screen"},
      {1000, {{0, 600}, {500, 1000, "left"}}, "the blackout zones cover the whole screen"},
  };
  for (const auto& c : cases) {
    auto r = validGaps(c.w, c.gaps);
    EXPECT_EQ(r ? "" : r.error().message, c.err);
  }
}

TEST(Gaps, LayoutWidthsAndCarriedWords) {
  std::vector<Gap> z = {{3783, 4309}};
  Size s{8092, 88};
  // The zone is 4309 - 3783 = 526 px wide and leaves 3783 px on each side. Static content gets one
  // layout for each section.
  EXPECT_EQ(layoutWidths(s, kind("static", "auto", z)), (std::vector<int64_t>{3783, 3783}));
  // Content that carries across the zone is laid out once, over the joined sections: 8092 - 526 =
  // 7566.
  EXPECT_EQ(layoutWidths(s, kind("scrolling", "auto", z)), (std::vector<int64_t>{7566}));
  EXPECT_EQ(layoutWidths(s, kind("static", "wrap", z)), (std::vector<int64_t>{7566}));
  EXPECT_EQ(layoutWidths(s, kind("static")), (std::vector<int64_t>{8092}));
  EXPECT_EQ(gapWords(s, kind("scrolling", "auto", z)), "1 blackout zone, scrolling carries across");
  EXPECT_EQ(gapWords(s, kind("static", "wrap", z)), "1 blackout zone, scrolling carries across");
}

TEST(Gaps, Json) {
  // Ends are written as given, even reversed, and an empty side is left out.
  EXPECT_EQ(*core::json::dump(toJSON(Gap{10, 5})), R"({"from":10,"to":5})");
  EXPECT_EQ(*core::json::dump(toJSON(Gap{0, 5, "right"})), R"({"from":0,"to":5,"side":"right"})");
  // Keys match in any letter case, null leaves To at its default 0, and the unknown key "x" is
  // ignored.
  auto g = core::json::decode<Gap>(R"({"FROM":3,"to":null,"Side":"right","x":1})");
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (Gap{3, 0, "right"}));
}
