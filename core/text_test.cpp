/*
 * Checks the text helpers against fixed pairs of input and expected text, mostly at the edges of
 * Go's and JavaScript's conventions. Tests with many inputs hold them in a local table and run one
 * loop over it, and several print the input so that a failing row can be told apart. The tests
 * share no state and can run in any order.
 */
#include "core/text.h"

#include <gtest/gtest.h>

using namespace core;
using namespace std::chrono_literals;

TEST(Text, GoQuote) {
  struct {
    std::string in, want;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"tab\tnl\n", R"("tab\tnl\n")"},
      {"\x01\x7f", R"("\x01\x7f")"},
      {"bad \xff byte", R"("bad \xff byte")"},
      {"ümlaut × 2", "\"ümlaut × 2\""},
      {"nbsp\u00a0zw\u200b", R"("nbsp\u00a0zw\u200b")"},
  };
  for (const auto& c : cases) EXPECT_EQ(goQuote(c.in), c.want) << c.in;
}

TEST(Text, GoDuration) {
  struct {
    std::chrono::nanoseconds in;
    std::string want;
  } cases[] = {
      {0ns, "0s"},      {800ms, "800ms"},     {1500us, "1.5ms"},
      {999ns, "999ns"}, {125300ms, "2m5.3s"}, {3600s, "1h0m0s"},
      {1s, "1s"},       {-1500ms, "-1.5s"},   {90min + 1ms, "1h30m0.001s"},
  };
  for (const auto& c : cases) EXPECT_EQ(goDuration(c.in), c.want);
  // The overload for seconds scales by 1e9 first, so 2.5 becomes 2500000000 ns.
  EXPECT_EQ(goDuration(2.5), "2.5s");
}

TEST(Text, GoFloatAndG) {
  struct {
    double in;
    // v is the shortest form, g3 the one with three significant digits. 123456 stays plain in v,
    // where exponents below 6 do, but not in g3, where the limit is 3.
    std::string v, g3;
  } cases[] = {
      {50, "50", "50"},        {29.97, "29.97", "30"},          {0.1, "0.1", "0.1"},
      {1e6, "1e+06", "1e+06"}, {123456, "123456", "1.23e+05"},  {0.00001, "1e-05", "1e-05"},
      {2.5, "2.5", "2.5"},     {-3.14159, "-3.14159", "-3.14"}, {100, "100", "100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(goFloat(c.in), c.v) << c.in;
    EXPECT_EQ(goG(c.in, 3), c.g3) << c.in;
  }
  EXPECT_EQ(goList(std::vector<int>{12, 340}), "[12 340]");
  EXPECT_EQ(goList(std::vector<int>{}), "[]");
  EXPECT_EQ(goList(std::vector<double>{0.5, 25}), "[0.5 25]");
}

TEST(Text, Numbers) {
  EXPECT_EQ(fmtNum(29.97), "29.97");
  EXPECT_EQ(fmtNum(30), "30");
  EXPECT_EQ(fmtNum(12.5), "12.5");
  EXPECT_EQ(fmtNum(1.0 / 3), "0.333");
  EXPECT_EQ(fmtNum(0.0005), "0.001");
  // Rounds to negative zero, whose sign must not show.
  EXPECT_EQ(fmtNum(-0.0004), "0");
  // fmtNum has no exponent form, however large the number.
  EXPECT_EQ(fmtNum(1e22), "10000000000000000000000");
  EXPECT_EQ(thousands(13408), "13,408");
  EXPECT_EQ(thousands(999), "999");
  EXPECT_EQ(thousands(1000000), "1,000,000");
  EXPECT_EQ(thousands(0), "0");
}

TEST(Text, VerCmp) {
  struct {
    const char *a, *b;
    // "1.2.0-beta" equals "1.2.0" because its last part is not a whole number and counts as 0,
    // like the part it meets.
    int want;
  } cases[] = {
      {"1.29.0", "1.9.0", 1}, {"2", "2.0.0", 0},          {"", "0.0.1", -1},     {"1.2", "1.2.0", 0},
      {"1.10", "1.9", 1},     {"1.2.0-beta", "1.2.0", 0}, {"1.9.9", "1.10", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(verCmp(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST(Text, Utf8) {
  EXPECT_EQ(utf8Cut("a×b", 2), "a");  // "×" is two bytes: never split
  EXPECT_EQ(utf8Cut("a×b", 3), "a×");
  EXPECT_EQ(utf8Cut("abc", 9), "abc");
  // 0xc3 opens a two-byte sequence that the text ends too early to complete; each bad byte gets
  // its own replacement.
  EXPECT_EQ(utf8Valid("ok\xff\xc3"), "ok\uFFFD\uFFFD");
  EXPECT_EQ(utf8Valid("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate is not valid UTF-8
}

TEST(Text, JsTrimAndLower) {
  EXPECT_EQ(jsTrim(" \t\u00a0x y\u3000\n"), "x y");
  EXPECT_EQ(jsTrim("\u200bx"), "\u200bx");  // zero width space is not white space in JavaScript
  EXPECT_EQ(jsTrim("   "), "");
  EXPECT_EQ(unicodeLower("ÉSTADIO Ünited İ"), "éstadio ünited i̇");
  // Sigma lowers to a different letter at the end of a word, so the mapping has to look at the
  // neighbours.
  EXPECT_EQ(unicodeLower("ΟΔΟΣ"), "οδος");
  EXPECT_TRUE(equalFold("BitrateMbps", "bitratembps"));
  EXPECT_FALSE(equalFold("fps", "fpsx"));
}

TEST(Text, SplitLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitLines(" /a b/one \r\n\r\n\t/two\r"), (V{"/a b/one", "/two"}));
  // A carriage return alone does not split a line; it just vanishes.
  EXPECT_EQ(splitLines("x\ry\n"), (V{"xy"}));
  EXPECT_EQ(splitLines(" \r\n\n"), V{});
}
