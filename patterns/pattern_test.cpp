/*
 * Pins what the pattern check accepts, refuses and rewrites, then the length and file title worked
 * out from a pattern, and its JSON form. The refusals run from one table that holds the exact
 * message, so a change of wording fails here too. The length and title tests hand their patterns
 * over directly, without the check in between.
 */
#include "patterns/pattern.h"

#include <gtest/gtest.h>

namespace patterns {
namespace {

struct normCase {
  const char* what;
  Pattern in;
  std::string error;  // empty: accepted
};

// The limits are inclusive: a field of 120 seconds passes and 120.5 does not. Cabinet counts go
// together, so 4 by 0 is refused while 0 by 0 passes as no cabinets. The 700-second case shows
// that MapSecs is checked for module maps as well.
TEST(Norm, Checks) {
  const normCase cases[] = {
      {"empty kind is the test", {.Kind = "", .MoveSecs = 10}, ""},
      {"kinds are case-sensitive", {.Kind = "Test"}, "unknown test pattern \"Test\""},
      {"unknown kind quoted with escapes", {.Kind = "GRID\n"}, "unknown test pattern \"GRID\\n\""},
      {"colour seconds over 120",
       {.Kind = "test", .Colours = {"red"}, .ColourSecs = 121},
       "each colour can be up to 120 seconds and the moving test up to 600"},
      {"moving test over 600",
       {.Kind = "test", .MoveSecs = 600.5},
       "each colour can be up to 120 seconds and the moving test up to 600"},
      {"no colour and no moving test",
       {.Kind = "test", .Colours = {"red"}, .ColourSecs = 0},
       "tick a colour or give the moving test some seconds"},
      {"only unknown colours",
       {.Kind = "test", .Colours = {"pink"}, .ColourSecs = 3},
       "tick a colour or give the moving test some seconds"},
      {"map over 600", {.Kind = "grey", .MapSecs = 601}, "the test pattern can be up to 600 seconds long"},
      {"negative map", {.Kind = "motion", .MapSecs = -1}, "the test pattern can be up to 600 seconds long"},
      {"bad timecode", {.Kind = "sync", .TCStart = "10:00"}, "timecode \"10:00\" should look like 10:00:00:00"},
      {"timecode out of range", {.Kind = "sync", .TCStart = "24:00:00:00"}, "timecode \"24:00:00:00\" is out of range"},
      {"empty timecode", {.Kind = "sync"}, ""},
      {"module width 0",
       {.Kind = "modules", .ModuleW = 0, .ModuleH = 80},
       "enter the LED module’s width and height in pixels"},
      {"module height over 4096",
       {.Kind = "grid", .ModuleW = 80, .ModuleH = 4097},
       "enter the LED module’s width and height in pixels"},
      {"one cabinet count",
       {.Kind = "grid", .ModuleW = 80, .ModuleH = 80, .CabW = 4, .CabH = 0},
       "enter how many modules across and down make one cabinet, or leave both empty"},
      {"cabinet count over 64",
       {.Kind = "modules", .ModuleW = 80, .ModuleH = 80, .CabW = 65, .CabH = 1},
       "enter how many modules across and down make one cabinet, or leave both empty"},
      {"no cabinets", {.Kind = "modules", .ModuleW = 80, .ModuleH = 80}, ""},
      {"module map length checked",
       {.Kind = "modules", .ModuleW = 80, .ModuleH = 80, .MapSecs = 700},
       "the test pattern can be up to 600 seconds long"},
      {"field of 120", {.Kind = "uniform", .StepSecs = 120}, ""},
      {"field of 120.5", {.Kind = "deadpixel", .StepSecs = 120.5}, "each field can be up to 120 seconds"},
      {"negative field", {.Kind = "deadpixel", .StepSecs = -1}, "each field can be up to 120 seconds"},
  };
  for (const auto& c : cases) {
    auto got = norm(c.in);
    if (c.error.empty()) {
      EXPECT_TRUE(got.has_value()) << c.what << ": " << (got ? "" : got.error().message);
    } else {
      // ASSERT leaves the test at once, because error() must not be read from a result that holds
      // a value. The EXPECT checks let the remaining rows run after a mismatch.
      ASSERT_FALSE(got.has_value()) << c.what;
      EXPECT_EQ(got.error().message, c.error) << c.what;
    }
  }
}

TEST(Norm, Normalises) {
  // Case is ignored, "pink" is dropped as unknown, the second red is merged and the rest take the
  // colour table's order, so four entries become red, white. MoveSecs may be 0 because the colours
  // still have time.
  auto t = norm({.Kind = "", .Colours = {"White", "red", "pink", "RED"}, .ColourSecs = 2, .MoveSecs = 0});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Kind, "test");
  EXPECT_EQ(t->Colours, (std::vector<std::string>{"red", "white"}));

  // At 0 seconds per colour the ticked red would take no time, so the list comes back empty. The 4
  // seconds of moving test keep the pattern valid.
  auto cleared = norm({.Kind = "test", .Colours = {"red"}, .ColourSecs = 0, .MoveSecs = 4});
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(cleared->Colours.empty());

  // A StepSecs of 0 is not refused but replaced by 5 seconds.
  auto dead = norm({.Kind = "deadpixel", .ModuleW = 7, .StepSecs = 0});
  ASSERT_TRUE(dead);
  EXPECT_EQ(dead->StepSecs, 5);
  EXPECT_EQ(dead->ModuleW, 7);  // unused fields pass through
  EXPECT_FALSE(dead->NoBadge);  // kept as sent
}

// The screen length of 30 counts only where the kind leaves it open. Two colours of 5 s plus 10 s
// moving give 20; "deadpixel" runs two fields (2 × 5 = 10) and "uniform" four (4 × 5 = 20). "grey"
// uses its own 12, and "slate" without MapSecs falls back to the screen's 45.
TEST(Secs, ByKind) {
  EXPECT_EQ(secs({.Kind = "test", .Colours = {"red", "blue"}, .ColourSecs = 5, .MoveSecs = 10}, 30), 20);
  EXPECT_EQ(secs({.Kind = "deadpixel", .StepSecs = 5}, 30), 10);
  EXPECT_EQ(secs({.Kind = "uniform", .StepSecs = 5}, 30), 20);
  EXPECT_EQ(secs({.Kind = "grey", .MapSecs = 12}, 30), 12);
  EXPECT_EQ(secs({.Kind = "slate"}, 45), 45);
}

TEST(PatternFileName, Titles) {
  EXPECT_EQ(patternFileName({.Kind = "modules", .ModuleW = 80, .ModuleH = 40}), "Module map 80x40");
  EXPECT_EQ(patternFileName({.Kind = "grid", .ModuleW = 80, .ModuleH = 80, .CabW = 4, .CabH = 2}),
            "Alignment grid 80x80 cab 4x2");
  // Kinds without module sizes use the bare title, and an unknown kind gets a general one instead
  // of failing.
  EXPECT_EQ(patternFileName({.Kind = "sync"}), "Sync test");
  EXPECT_EQ(patternFileName({.Kind = "nonsense"}), "Test pattern");
}

TEST(PatternJSON, EveryKeyWrittenAndReadBack) {
  Pattern p{.Kind = "grid", .Colours = {"red"}, .ModuleW = 80, .ModuleH = 40, .TCStart = "10:00:00:00"};
  auto text = core::json::dump(toJSON(p));
  ASSERT_TRUE(text);
  // The whole text is compared, so key order matters and fields left at their defaults must be
  // written too.
  EXPECT_EQ(*text,
            "{\"kind\":\"grid\",\"colours\":[\"red\"],\"colourSecs\":0,\"moveSecs\":0,\"moduleW\":80,\"moduleH\":40,"
            "\"cabW\":0,\"cabH\":0,\"mapSecs\":0,\"stepSecs\":0,\"tcStart\":\"10:00:00:00\",\"noBadge\":false}");
  auto back = core::json::decode<Pattern>(*text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, p);
}

}  // namespace
}  // namespace patterns
