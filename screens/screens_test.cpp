/*
 * Pins the screen record's text forms: label, content match, identity keys and JSON. The first
 * three run tables of inputs, with a fresh Screen for each row. JSON is compared as exact text and
 * decoded back, then fed loosely written input that must be accepted and wrong values that must be
 * refused.
 */
#include "screens/screens.h"

#include <gtest/gtest.h>

using namespace screens;

namespace {

std::string dump(const Screen& s) { return *core::json::dump(toJSON(s)); }

}  // namespace

TEST(Screens, Label) {
  struct {
    std::string venue, screen, want;
  } cases[] = {
      {"MCG", "Field", "MCG Field"}, {"", "Field", "Field"}, {"MCG", "", "MCG"}, {"", "", ""}, {" A ", " B", " A   B"},
  };
  // Label doesn't trim: " A " and " B" joined by one blank leave three blanks between the letters.
  for (const auto& c : cases) {
    Screen s;
    s.Venue = c.venue;
    s.Screen = c.screen;
    EXPECT_EQ(s.Label(), c.want);
  }
}

TEST(Screens, AppliesTo) {
  struct {
    std::string content;
    bool scrolling;
  } cases[] = {
      {"", true},
      {"scrolling", true},
      {"static", false},
      {"Scrolling", false},
  };
  // The comparison is exact, so "Scrolling" with a capital doesn't match.
  for (const auto& c : cases) {
    Screen s;
    s.Content = c.content;
    EXPECT_EQ(s.appliesTo("scrolling"), c.scrolling) << c.content;
  }
}

TEST(Screens, Keys) {
  struct {
    std::string league, venue, screen, key, venueKey;
  } cases[] = {
      {" AFL ", "MCG", "Parapet 1 ", "afl|mcg|parapet 1", "afl|mcg"},
      {"NBL", "RAC Arena", "Halo", "nbl|rac arena|halo", "nbl|rac arena"},
      {"", "", "Fan Cam Bar", "||fan cam bar", "|"},
      // Full Unicode lower case, JavaScript's white space.
      {"\u00a0Ligue", "ÉTOILE\u3000", "ΣΤΆΔΙΟ", "ligue|étoile|στάδιο", "ligue|étoile"},
  };
  // Empty parts keep their separators, so a screen without league and venue still has the venue
  // key "|".
  for (const auto& c : cases) {
    Screen s;
    s.League = c.league;
    s.Venue = c.venue;
    s.Screen = c.screen;
    EXPECT_EQ(screenKey(s), c.key);
    EXPECT_EQ(venueKey(s), c.venueKey);
  }
}

TEST(Screens, JsonForm) {
  Screen s;
  s.Venue = "MCG";
  s.Screen = "Field";
  s.W = 1920;
  s.H = 88;
  EXPECT_EQ(dump(s), R"({"venue":"MCG","screen":"Field","w":1920,"h":88,"on":false})");

  Screen full;
  full.League = "AFL";
  full.Venue = "V";
  full.Screen = "S";
  full.W = 8092;
  full.H = 72;
  full.FPS = 29.97;
  full.Len = 15;
  full.File = "mp4+hap";
  full.TC = true;
  full.Content = "static";
  full.Name = "TL-1";
  full.On = true;
  full.Slot = 2;
  full.Gaps = {{3783, 4309}};
  // The second run sets only n and w; its unset h, mw and mh don't appear in the text.
  full.Cabs = {{10, 320, 160, 160, 80}, {2, 100}};
  full.CabRows = {{2, 80}};
  const std::string want =
      R"({"league":"AFL","venue":"V","screen":"S","w":8092,"h":72,"fps":29.97,"len":15,"file":"mp4+hap","tc":true,)"
      R"("content":"static","name":"TL-1","on":true,"slot":2,"gaps":[{"from":3783,"to":4309}],)"
      R"("cabs":[{"n":10,"w":320,"h":160,"mw":160,"mh":80},{"n":2,"w":100}],"cabRows":[{"n":2,"h":80}]})";
  // The expected text follows the order of calls in toJSON, so moving a member there changes the
  // result here.
  EXPECT_EQ(dump(full), want);
  auto back = core::json::decode<Screen>(want);
  ASSERT_TRUE(back);
  // Every member was given a value other than its default, so one that fromJSON forgets makes this
  // comparison fail.
  EXPECT_EQ(*back, full);
}

TEST(Screens, JsonReading) {
  // Keys in any case, unknown keys ignored, null as zero, integral floats as integers.
  auto s = core::json::decode<Screen>(
      R"({"VENUE":"MCG","Screen":"Field","w":1920.0,"h":88,"fps":null,"extra":[1],"On":true})");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Venue, "MCG");
  EXPECT_EQ(s->Screen, "Field");
  EXPECT_EQ(s->W, 1920);
  EXPECT_EQ(s->FPS, 0);
  EXPECT_TRUE(s->On);
  EXPECT_FALSE(core::json::decode<Screen>(R"({"w":"wide"})"));
  // A fraction can't become an integer and fails the whole decode, whereas 1920.0 above has none
  // and passes.
  EXPECT_FALSE(core::json::decode<Screen>(R"({"w":1.5})"));

  auto z = core::json::decode<Size>(R"({"W":15,"h":136})");
  ASSERT_TRUE(z);
  EXPECT_EQ(*z, (Size{15, 136}));
  EXPECT_EQ(*core::json::dump(toJSON(Size{})), R"({"w":0,"h":0})");
}
