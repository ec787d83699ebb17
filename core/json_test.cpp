#include "core/json.h"

#include <gtest/gtest.h>

using namespace core::json;

namespace {

struct Inner {
  int n = 0;
};
Value toJSON(const Inner& i) { return Writer().put("n", i.n).done(); }
void fromJSON(const Reader& r, Inner& i) { r("n", i.n); }

struct Rec {
  std::string name;
  double fps = 0;
  bool on = false;
  std::vector<int> list;
  std::vector<Inner> items;
  std::string tag;
};
Value toJSON(const Rec& r) {
  return Writer().put("name", r.name).put("fps", r.fps).omitEmpty("on", r.on).put("list", r.list)
      .omitEmpty("items", r.items).omitEmpty("tag", r.tag).done();
}
void fromJSON(const Reader& r, Rec& x) {
  r("name", x.name);
  r("fps", x.fps);
  r("on", x.on);
  r("list", x.list);
  r("items", x.items);
  r("tag", x.tag);
}

std::string text(const Value& v, int indent = -1) { return dump(v, indent).value(); }

}  // namespace

TEST(Json, WritesByTheRules) {
  struct { Value in; std::string want; } cases[] = {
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
  EXPECT_FALSE(dump(Value(std::nan(""))).has_value());
  EXPECT_FALSE(dump(Value::array({1.0, INFINITY})).has_value());
}

TEST(Json, RecordsInFieldOrderWithOmitEmpty) {
  Rec r{"Main", 50, false, {12, 340}, {}, ""};
  EXPECT_EQ(text(toJSON(r)), R"({"name":"Main","fps":50,"list":[12,340]})");
  r.on = true;
  r.items = {{3}};
  EXPECT_EQ(text(toJSON(r)), R"({"name":"Main","fps":50,"on":true,"list":[12,340],"items":[{"n":3}]})");
  std::map<std::string, int> m{{"b", 2}, {"a", 1}};
  EXPECT_EQ(text(toValue(m)), R"({"a":1,"b":2})");
}

TEST(Json, IndentedByOneSpace) {
  Value v = Value::array({Writer().put("a", 1).put("b", Value::array()).done()});
  EXPECT_EQ(text(v, 1), "[\n {\n  \"a\": 1,\n  \"b\": []\n }\n]");
}

TEST(Json, ReadsCaseInsensitiveAndNullAsZero) {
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
  for (const char* bad : {R"({"name":5})", R"({"fps":"x"})", R"({"list":[1.5]})", "{", "", "[1]"})
    EXPECT_FALSE(decode<Rec>(bad).has_value()) << bad;
  auto s = decode<Rec>("{\"name\":\"a\xff\"}");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->name, "a\uFFFD");
}
