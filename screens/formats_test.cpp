/*
 * Runs each text through parseFormat, normFormat and Label, covering order, repeats, separators
 * and rejected input.
 */
#include "screens/formats.h"

#include <gtest/gtest.h>

using namespace screens;

TEST(Formats, ParseAndTexts) {
  struct {
    std::string in;
    bool ok;
    std::string text, label;
  } cases[] = {
      {"MP4", true, "mp4", "MP4"},
      {"mp4,,hap", true, "mp4+hap", "MP4 + HAP"},
      {" mp4 + hap ", true, "mp4+hap", "MP4 + HAP"},
      {"HAP, MP4", true, "mp4+hap", "MP4 + HAP"},
      {"both", true, "mp4+hap", "MP4 + HAP"},
      {"both+prores", true, "mp4+hap+prores", "MP4 + HAP + ProRes"},
      {"mov+mp4", true, "mp4+mov", "MP4 + MOV"},
      {"prores mov", true, "mov+prores", "MOV + ProRes"},
      {"prores+mov+hap+mp4+mp4", true, "mp4+mov+hap+prores", "MP4 + MOV + HAP + ProRes"},
      {"mp4+h264", false, "", ""},
      {"h264", false, "", ""},
      {"mp4;hap", false, "", ""},
      {"mp4\thap", false, "", ""},
      {"", false, "", ""},
      {"+ ,", false, "", ""},
  };
  // A rejected text must also normalise to "". Semicolons and tabs do not split, so "mp4;hap" is
  // one unknown token.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto f = parseFormat(c.in);
    EXPECT_EQ(f.has_value(), c.ok);
    EXPECT_EQ(normFormat(c.in), c.text);
    if (f) { EXPECT_EQ(f->Label(), c.label); }
  }
  // An empty set cannot come out of parseFormat, so its two texts are checked directly.
  EXPECT_EQ((formatSet{}.String()), "");
  EXPECT_EQ((formatSet{}.Label()), "");
}
