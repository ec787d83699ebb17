/*
 * Checks the JSON form of the options and the limits applied while reading them. Both tests go
 * through the JSON functions, so checkOptions is exercised by decoding and not called directly.
 */
#include "screens/options.h"

#include <gtest/gtest.h>

using namespace screens;

TEST(Options, JsonForm) {
  Options o;
  o.FPS = 50;
  o.Duration = 29.97;
  o.Fit = "auto";
  o.Background = "#1A2B3C";
  o.BitrateMbps = 10;
  o.Format = "mp4+hap";
  o.FileNames = "venue";
  o.ScreenFPS = true;
  o.Timecode = "screen";
  o.TCStart = "10:00:00:00";
  o.Content = "static";
  o.Crawl = true;
  // These three are set so that the comparison below fails if a per-target member ever reaches the
  // JSON.
  o.TC = true;
  o.Suffix = "_TC";
  o.Gaps = {{1, 2}};
  const std::string want =
      R"({"fps":50,"duration":29.97,"fit":"auto","background":"#1A2B3C","bitrateMbps":10,"format":"mp4+hap",)"
      R"("fileNames":"venue","screenFps":true,"screenLen":false,"timecode":"screen","tcStart":"10:00:00:00",)"
      R"("content":"static","level":false,"edgePad":false,"crawl":true})";
  EXPECT_EQ(*core::json::dump(toJSON(o)), want);

  // The per-target members never come from a document.
  auto back = core::json::decode<Options>(
      R"({"FPS":50,"background":"#1A2B3C","tc":true,"suffix":"x","gaps":[{"from":1,"to":2}],"edgepad":true})");
  ASSERT_TRUE(back);
  // "FPS" and "edgepad" differ in letter case from the written keys and are still read.
  EXPECT_EQ(back->FPS, 50);
  EXPECT_TRUE(back->EdgePad);
  EXPECT_FALSE(back->TC);
  EXPECT_EQ(back->Suffix, "");
  EXPECT_TRUE(back->Gaps.empty());
}

TEST(Options, Checked) {
  struct {
    std::string body;
    // When set, decoding must fail with this text and the other expected values are not looked at.
    std::string err, background;
    double fps, duration;
  } cases[] = {
      {"{}", "", "#000000", 0, 0},
      {R"({"background":"#abcdef","fps":1000,"duration":86400})", "", "#abcdef", 1000, 86400},
      {R"({"background":"red","fps":-1,"duration":-5})", "", "#000000", 0, 0},
      {R"({"background":"#00000g"})", "", "#000000", 0, 0},
      {R"({"background":"#000000[x];"})", "", "#000000", 0, 0},
      {R"({"background":null})", "", "#000000", 0, 0},
      {R"({"fps":1000.5})", "the frame rate can be at most 1000 fps", "", 0, 0},
      {R"({"duration":86401})", "the length can be at most 86400 seconds", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto o = core::json::decode<Options>(c.body);
    if (!c.err.empty()) {
      ASSERT_FALSE(o);
      EXPECT_EQ(o.error().message, c.err);
      continue;
    }
    ASSERT_TRUE(o);
    // Exactly 1000 fps and 86400 seconds still pass. Colours are repaired instead of refused:
    // "#00000g" has the right length but a bad digit, and "#000000[x];" begins well but is too
    // long.
    EXPECT_EQ(o->Background, c.background);
    EXPECT_EQ(o->FPS, c.fps);
    EXPECT_EQ(o->Duration, c.duration);
  }
}
