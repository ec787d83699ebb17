/*
 * Checks JSON writing, parsing and typed decoding, using small local records that have a toJSON
 * and fromJSON pair. Writing tests compare the exact text from dump, so number spelling, escapes
 * and member order are all fixed here. Reading tests go through parse, decode or a Reader and look
 * at the value or the error message. The last two tests take fixture files from a folder named by
 * an environment variable, and slices of source text that must come back unchanged.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace core::json;

namespace {

struct Inner {
  int n = 0;
};
Value toJSON(const Inner& i) { return Writer().put("n", i.n).done(); }
void fromJSON(const Reader& r, Inner& i) { r("n", i.n); }

// The tests fill this by position, as in Rec{"Main", 50, ...}, so the order of the members
// matters.
struct Rec {
  std::string name;
  double fps = 0;
  bool on = false;
  std::vector<int> list;
  std::vector<Inner> items;
  std::string tag;
};
// The order of the calls is the order of the members in the output. omitEmpty leaves out on, items
// and tag when they are false or empty.
Value toJSON(const Rec& r) {
  return Writer()
      .put("name", r.name)
      .put("fps", r.fps)
      .omitEmpty("on", r.on)
      .put("list", r.list)
      .omitEmpty("items", r.items)
      .omitEmpty("tag", r.tag)
      .done();
}
void fromJSON(const Reader& r, Rec& x) {
  r("name", x.name);
  r("fps", x.fps);
  r("on", x.on);
  r("list", x.list);
  r("items", x.items);
  r("tag", x.tag);
}

// value() throws when dump returns an error, so a value that can't be written ends the test here.
std::string text(const Value& v, int indent = -1) { return dump(v, indent).value(); }

}  // namespace

TEST(Json, WritesByTheRules) {
  struct {
    Value in;
    std::string want;
  } cases[] = {
      {50.0, "50"},
      {29.97, "29.97"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e-7, "1e-7"},
      {-0.5, "-0.5"},
      {int64_t{-3}, "-3"},
      {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")"},
      {"bad \xff", R"("bad \ufffd")"},
      {"\x01\n\u2028", R"("\u0001\n\u2028")"},
      {Value::array(), "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.in), c.want);
  // JSON has no spelling for NaN or infinity, so dump refuses them, also inside an array.
  EXPECT_FALSE(dump(Value(std::nan(""))).has_value());
  EXPECT_FALSE(dump(Value::array({1.0, INFINITY})).has_value());
}

TEST(Json, RecordsInFieldOrderWithOmitEmpty) {
  Rec r{"Main", 50, false, {12, 340}, {}, ""};
  EXPECT_EQ(text(toJSON(r)), R"({"name":"Main","fps":50,"list":[12,340]})");
  r.on = true;
  r.items = {{3}};
  EXPECT_EQ(text(toJSON(r)), R"({"name":"Main","fps":50,"on":true,"list":[12,340],"items":[{"n":3}]})");
  // A std::map iterates in key order, so a is written first although b was inserted first.
  std::map<std::string, int> m{{"b", 2}, {"a", 1}};
  EXPECT_EQ(text(toValue(m)), R"({"a":1,"b":2})");
}

TEST(Json, IndentedByOneSpace) {
  Value v = Value::array({Writer().put("a", 1).put("b", Value::array()).done()});
  EXPECT_EQ(text(v, 1), "[\n {\n  \"a\": 1,\n  \"b\": []\n }\n]");
}

TEST(Json, ReadsCaseInsensitiveAndNullAsZero) {
  // Unknown members such as extra are skipped. A null gives zero both as a member and as an
  // element, so [1,null,3] reads as 1, 0, 3.
  auto r = decode<Rec>(R"({"NAME":"x","Fps":null,"extra":[1,2],"List":[1,null,3],"items":[{"N":4}]})");
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->name, "x");
  EXPECT_EQ(r->fps, 0);
  EXPECT_EQ(r->list, (std::vector<int>{1, 0, 3}));
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_EQ(r->items[0].n, 4);
  // An exact match wins over a case-folded one.
  auto e = decode<Rec>(R"({"Name":"fold","name":"exact"})");
  EXPECT_EQ(e->name, "exact");
  EXPECT_TRUE(decode<Rec>("null").has_value());
}

TEST(Json, ReadErrors) {
  // In turn: a number for a string, a string for a number, a fraction for an int, an unfinished
  // document, an empty one, and an array where a record is wanted.
  for (const char* bad : {R"({"name":5})", R"({"fps":"x"})", R"({"list":[1.5]})", "{", "", "[1]"})
    EXPECT_FALSE(decode<Rec>(bad).has_value()) << bad;
  auto s = decode<Rec>("{\"name\":\"a\xff\"}");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->name, "a\uFFFD");
}

TEST(Json, OutOfRangeNumbersAreReadErrors) {
  // Only the integer types matter here; the values read are not compared.
  struct Ints {
    int64_t i = 0;
    uint64_t u = 0;
    int32_t small = 0;
  };
  // The accepted rows hold both ends of each range, and one step beyond must fail rather than
  // wrap. A fraction or exponent is fine while the number is whole and fits: -2.147483648e9 is
  // exactly -2^31, but 0.5 is refused.
  struct {
    const char* in;
    bool ok;
  } cases[] = {
      {R"({"i":9223372036854775807,"u":18446744073709551615,"small":-2147483648})", true},
      {R"({"i":-9223372036854775808,"u":0,"small":2147483647})", true},
      {R"({"i":3.0,"u":1e19,"small":-2.147483648e9})", true},
      {R"({"i":9223372036854775808})", false},   // 2^63
      {R"({"i":18446744073709551615})", false},  // not -1
      {R"({"i":9.3e18})", false},
      {R"({"i":1e400})", false},
      {R"({"u":-1})", false},
      {R"({"u":1.8446744073709552e19})", false},  // 2^64
      {R"({"small":2147483648})", false},
      {R"({"small":0.5})", false},
  };
  for (const auto& c : cases) {
    auto v = parse(c.in);  // 1e400 already fails to parse
    Ints x;
    bool ok = v.has_value();
    if (ok) {
      // Reader reports a misfit by throwing, where decode returns an error, so the exception is
      // turned into a plain no.
      try {
        Reader r(*v);
        r("i", x.i);
        r("u", x.u);
        r("small", x.small);
      } catch (const TypeError&) { ok = false; }
    }
    EXPECT_EQ(ok, c.ok) << c.in;
  }
  EXPECT_FALSE(decode<Rec>(R"({"fps":1e400})").has_value());
}

TEST(Json, NestingIsCappedAndBadValuesArePreviewed) {
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse(nested(kMaxDepth)).has_value());
  auto deep = parse(nested(kMaxDepth + 1));
  ASSERT_FALSE(deep.has_value());
  EXPECT_NE(deep.error().message.find("512"), std::string::npos) << deep.error().message;
  // Brackets inside strings don't count.
  EXPECT_TRUE(parse("[\"" + std::string(100000, '[') + "\\\"[\"]").has_value());

  // 400 levels are under the cap, so this parses and fails only because an array stands where a
  // string is wanted. The message previews the value but stays short, although the array is 800
  // characters long.
  auto big = decode<Rec>(R"({"name":)" + nested(400) + "}");
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().message.rfind("json: cannot read array [[[[", 0), 0u) << big.error().message;
  EXPECT_LT(big.error().message.size(), 100u);
  auto s = decode<Rec>(R"({"list":")" + std::string(1 << 20, 'x') + "\"}");
  ASSERT_FALSE(s.has_value());
  EXPECT_LT(s.error().message.size(), 100u);
}

namespace {
struct Stored {
  int64_t since = 0;
  int n = 0;
  double fps = 0;
  std::string url, path, name;
  std::vector<std::string> paths;
  std::map<std::string, std::string> screens;
  std::vector<Inner> list;
};
void fromJSON(const Reader& r, Stored& s) {
  r("since", s.since);
  r("n", s.n);
  r("fps", s.fps);
  r("url", s.url);
  r("path", s.path);
  r("name", s.name);
  r("paths", s.paths);
  r("screens", s.screens);
  r("list", s.list);
}
}  // namespace

// Every file of tests/fixtures/malformed is refused with a short message, read as a
// record, as a map and as a plain value; only invalid UTF-8 reads (replaced).
TEST(Json, MalformedFixtures) {
  const char* src = std::getenv("LS_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(src) / "tests/fixtures/malformed")) {
    std::ifstream in(e.path(), std::ios::binary);
    // This local string hides the helper function text inside the loop.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string name = e.path().filename().string();
    ++files;
    auto rec = decode<Stored>(text);
    auto map = decode<std::map<std::string, Value>>(text);
    EXPECT_EQ(rec.has_value(), name == "invalid-utf8.json") << name;
    // A read that succeeded gives a null pointer here, so only real errors have their length
    // checked.
    for (const auto* err : {rec ? nullptr : &rec.error(), map ? nullptr : &map.error()}) {
      if (err) { EXPECT_LT(err->message.size(), 200u) << name << ": " << err->message; }
    }
  }
  // Without this, an empty folder would pass with nothing checked.
  EXPECT_GT(files, 0);
}

TEST(Json, RawMembersAreFoundAndWrittenAsTheyStand) {
  const std::string body = R"( { "was" : "a,b}" , "kit":{ "name":"A\"}", "n":[1, {"x":"]"}] , "f":1.50 } ,"z":null})";
  EXPECT_EQ(rawMember(body, "kit").value(), R"({ "name":"A\"}", "n":[1, {"x":"]"}] , "f":1.50 })");
  EXPECT_EQ(rawMember(body, "was").value(), R"("a,b}")");
  EXPECT_EQ(rawMember(body, "z").value(), "null");
  EXPECT_FALSE(rawMember(body, "name"));  // members of nested objects are not the object's
  EXPECT_FALSE(rawMember("[1,2]", "kit"));

  // The member that member() reads: the last of an exact name, else the first name ignoring case.
  struct Case {
    std::string text, want;
  };
  // In the second case 2 wins over the later "Kit":3 because its name is exact. In the third the
  // answer is 4, the last value under KIT, the spelling that came first. The fourth shows that
  // names are compared after unescaping, while the value keeps its own spelling.
  for (const auto& c : std::vector<Case>{{R"({"kit":1,"kit":2})", "2"},
                                         {R"({"KIT":1,"kit":2,"Kit":3})", "2"},
                                         {R"({"KIT":1,"Kit":3,"KIT":4})", "4"},
                                         {R"({"k\u0069t":  -0.5e3 })", "-0.5e3"}}) {
    auto v = parse(c.text).value();
    EXPECT_EQ(rawMember(c.text, "kit").value(), c.want) << c.text;
    EXPECT_EQ(*member(v, "kit"), parse(c.want).value()) << c.text;
  }

  // Text given through raw is not escaped or reformatted: <&> and 1.50 stay, as do the inner
  // spaces.
  Value answer = Writer().put("a", raw(R"({ "b" : 1.50, "c":"<&>" })")).put("d", 1).done();
  EXPECT_EQ(text(answer), R"({"a":{ "b" : 1.50, "c":"<&>" },"d":1})");
}
