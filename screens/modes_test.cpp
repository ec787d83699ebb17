#include "screens/modes.h"

#include <gtest/gtest.h>

#include "screens/options.h"
#include "screens/screens.h"

using namespace screens;

// A stored text that is none of the known ones (a hand-edited file) is kept verbatim,
// written back unchanged and matches only what the same text matched before.
TEST(Modes, StoredTextsSurviveAndMatchAsBefore) {
  struct {
    std::string text;
    bool anyKind, takesStatic, takesScrolling;
  } contents[] = {
      {"", true, true, true},
      {"static", false, true, false},
      {"scrolling", false, false, true},
      {"Scrolling", false, false, false},
      {" static", false, false, false},
      {"STATIC", false, false, false},
  };
  for (const auto& c : contents) {
    const std::string content = c.text.empty() ? "" : R"("content":")" + c.text + R"(",)";
    const std::string stored = R"({"venue":"V","screen":"S","w":10,"h":2,)" + content + R"("on":false})";
    auto s = core::json::decode<Screen>(stored);
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(*core::json::dump(toJSON(*s)), stored) << c.text;
    EXPECT_EQ(s->Content.text(), c.text);
    EXPECT_EQ(s->Content == ContentKind::Any, c.anyKind) << c.text;
    EXPECT_EQ(s->appliesTo(ContentKind::Static), c.takesStatic) << c.text;
    EXPECT_EQ(s->appliesTo(ContentKind::Scrolling), c.takesScrolling) << c.text;
    // A job of the same unknown kind still matches the board, as the texts did.
    EXPECT_TRUE(s->appliesTo(Content(c.text))) << c.text;
  }

  struct {
    std::string text;
    bool smart;
  } fits[] = {{"smart", true}, {"Smart", false}, {"smart ", false}, {"weird", false}, {"", false}};
  for (const auto& f : fits) {
    auto o = core::json::decode<Options>(R"({"fit":")" + f.text + R"("})");
    ASSERT_TRUE(o) << f.text;
    EXPECT_EQ(toJSON(*o)["fit"], f.text);
    EXPECT_EQ(o->Fit == FitMode::Smart, f.smart) << f.text;
    EXPECT_EQ(o->Fit == Fit(f.text), true) << f.text;
    EXPECT_EQ(o->Fit == Fit(f.text + "x"), false) << f.text;
  }
}

TEST(Modes, EveryEnumeratorHasItsOwnText) {
  for (const auto& [e, t] : kFitTexts) EXPECT_EQ(Fit(std::string(t)), Fit(e)) << t;
  for (const auto& [e, t] : kContentTexts) EXPECT_EQ(Content(std::string(t)), Content(e)) << t;
  EXPECT_EQ(Fit().text(), "");
  EXPECT_EQ(Content().text(), "");
}
