/*
 * Pins the built-in board table to known totals and sample rows, then checks what is derived from
 * it: the retired keys, the stitched full-length definitions and the JSON export. Boards are
 * looked up by screenKey, so the tests also depend on how that key folds text. The expected
 * numbers are written out here by hand, so a change to the table needs a matching change in this
 * code. The tests share no state of their own and can run in any order.
 */
#include "screens/venues.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "core/json.h"

using namespace screens;

namespace {

// Scans the table for a key in its folded form, lower-case "league|venue|screen". The pointer goes
// into the shared table, so it stays valid after the call; an unknown key gives nullptr.
const Screen* find(std::string_view key) {
  for (const auto& s : builtinScreens())
    if (screenKey(s) == key) return &s;
  return nullptr;
}

}  // namespace

TEST(Venues, Recount) {
  const auto& list = builtinScreens();
  ASSERT_EQ(list.size(), 200u);

  // Groups are runs of one league and venue; boards and groups per league.
  std::map<std::string, std::pair<int, int>> perLeague;  // league -> (groups, boards)
  int groups = 0, ticked = 0;
  std::set<std::string> keys;
  for (size_t i = 0; i < list.size(); ++i) {
    const Screen& s = list[i];
    // A group starts wherever league or venue differs from the row before, so a venue whose rows
    // are not adjacent counts twice and breaks the total of 63.
    bool first = i == 0 || list[i - 1].League != s.League || list[i - 1].Venue != s.Venue;
    if (first) ++groups, ++perLeague[s.League].first;
    ++perLeague[s.League].second;
    ticked += s.On;
    keys.insert(screenKey(s));
    EXPECT_FALSE(s.TC);
    EXPECT_EQ(s.Slot, 0);
    EXPECT_TRUE(s.Cabs.empty() && s.CabRows.empty());
    for (const auto& g : s.Gaps) EXPECT_EQ(g.Side, "");
    EXPECT_TRUE(validGaps(s.W, s.Gaps)) << s.Label();
    // A key must not be both current and retired.
    EXPECT_FALSE(retiredScreenKeys().contains(screenKey(s)));
  }
  EXPECT_EQ(groups, 63);
  EXPECT_EQ(ticked, 2);
  EXPECT_TRUE(list[0].On && list[1].On);
  // As many distinct keys as boards means that no two boards share a key.
  EXPECT_EQ(keys.size(), 200u);
  // The pairs add up to the totals above: 63 groups and 200 boards.
  std::map<std::string, std::pair<int, int>> want = {
      {"A-League", {12, 19}}, {"AFL", {14, 38}},   {"NRL", {21, 35}},  {"NBL", {1, 6}},
      {"Cricket", {2, 7}},    {"Events", {3, 40}}, {"Racing", {1, 1}}, {"USA", {9, 54}},
  };
  EXPECT_EQ(perLeague, want);
}

// The league is part of the key: HBF Park's east ribbon appears under A-League at 50 fps and under
// NRL at 60 fps with its own file type. Zeros and empty strings are compared too, so a row also
// states which fields are unset.
TEST(Venues, SpotChecks) {
  struct {
    std::string key;
    int64_t w, h;
    double fps, len;
    std::string file, content, name;
    size_t gaps;
  } cases[] = {
      {"a-league|hbf park|east ribbon", 13408, 80, 50, 30, "", "", "", 0},
      {"a-league|hbf park|north/south ribbon", 7168, 80, 50, 30, "", "", "", 0},
      {"a-league|hbf park|venue screen bottom bar", 1408, 136, 50, 30, "", "", "", 0},
      {"a-league|mcdonald jones stadium|parapet", 2320, 90, 30, 30, "mp4", "", "", 0},
      {"afl|optus stadium|parapet (scrolling)", 1350, 48, 50, 30, "", "scrolling", "", 0},
      {"afl|optus stadium|field", 3122, 108, 50, 30, "", "static", "", 0},
      {"afl|mcg|parapet 1", 2400, 90, 30, 30, "mov", "", "", 0},
      {"afl|mcg|field", 2370, 96, 50, 30, "mp4", "", "", 0},
      {"afl|scg|parapet", 1600, 72, 25, 15, "mov", "", "", 0},
      {"afl|gmhba stadium|north stand ne", 6528, 72, 25, 30, "mov", "", "", 0},
      {"nrl|hbf park|east ribbon", 13408, 80, 60, 30, "mp4", "", "", 0},
      {"nrl|win stadium|field b (check spec)", 2560, 90, 25, 30, "mov", "", "", 0},
      {"nbl|rac arena|halo", 12800, 256, 50, 30, "mp4", "", "", 0},
      {"cricket|perth stadium|parapet 2", 1764, 48, 50, 30, "mp4", "", "TL-5", 0},
      {"events|mcg 360|level 4 part 6 (south stand)", 7320, 90, 50, 30, "mp4", "", "MCG-L4-6", 0},
      {"events|marvel stadium 360|level 3 part 1 (right of above bench)", 14910, 60, 50, 30, "mp4", "", "MRV-L3-1", 0},
      {"racing|flemington racecourse|straight led (full length)", 8960, 192, 50, 30, "mp4", "", "", 0},
      {"usa|hard rock stadium|ribbonboard endzone (dolphins games)", 8092, 84, 30, 0, "mp4", "", "", 1},
      {"usa|rocket arena|upper ribbon", 20208, 40, 60, 0, "hap", "", "", 0},
      {"usa|rocket arena|exit tunnel (4 boards)", 240, 72, 30, 0, "mp4", "", "", 0},
      {"usa|u.s. bank stadium|north upper level ribbon", 21392, 84, 59.94, 0, "prores", "", "NUPPER", 3},
      {"usa|u.s. bank stadium|press level window (vikings games)", 3016, 112, 59.94, 15, "prores", "", "PRESSHALF", 0},
      {"usa|ford field|gate a board (outside)", 504, 288, 29.97, 30, "", "", "GATE A BOARD", 0},
      {"usa|city arena|concert ribbon", 7936, 56, 29.97, 0, "", "", "", 2},
      {"usa|spokane arena|outside screen over the ne doors", 1792, 112, 29.97, 10, "mov", "", "", 0},
      {"usa|college stadium|west centre ribbon", 2060, 60, 29.97, 0, "", "", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Screen* s = find(c.key);
    // Stops at a missing key, because the checks below dereference the pointer.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->W, c.w);
    EXPECT_EQ(s->H, c.h);
    // Exact comparison, so a rate such as 59.94 must be the same double as the literal.
    EXPECT_EQ(s->FPS, c.fps);
    EXPECT_EQ(s->Len, c.len);
    EXPECT_EQ(s->File, c.file);
    EXPECT_EQ(s->Content, c.content);
    EXPECT_EQ(s->Name, c.name);
    EXPECT_EQ(s->Gaps.size(), c.gaps);
    EXPECT_EQ(s->On, c.key.starts_with("a-league|hbf park|east") || c.key.starts_with("a-league|hbf park|north"));
  }
  EXPECT_EQ(find("usa|u.s. bank stadium|south club level ribbon")->Gaps, (std::vector<Gap>{{6692, 7252}}));
  EXPECT_EQ(builtinScreens()[0].Label(), "HBF Park East ribbon");
}

TEST(Venues, RetiredKeys) {
  const auto& r = retiredScreenKeys();
  EXPECT_EQ(r.size(), 6u);
  Screen s;
  // Mixed case and surrounding blanks or tabs must not affect the key, and league and venue stay
  // empty here.
  s.Screen = " \tFAN Cam bar  ";
  EXPECT_TRUE(r.contains(screenKey(s)));
  EXPECT_TRUE(r.contains("nbl|rac arena|centre-hung face (4 faces)"));
}

TEST(Venues, FullLengths) {
  auto infos = fullLengthInfos();
  ASSERT_EQ(infos.size(), 1u);
  const auto& optus = infos.at("Optus Stadium");
  ASSERT_EQ(optus.size(), 3u);
  // 11 tiles of 3122 make 34342, and one pixel at each end gives 34344. Folded at 14868 that takes
  // ceil(2.31) = 3 rows, hence a height of 3 × 108 = 324.
  EXPECT_EQ(
      *core::json::dump(core::json::toValue(optus[0])),
      R"({"name":"Field 360","suffix":"_FIELD360","size":{"w":34344,"h":108},"striped":{"w":14868,"h":324},)"
      R"("rows":3,"tiles":[{"w":3122,"h":108}],"note":"11 field tiles, centred (1 px of background at each end)."})");
  EXPECT_EQ(optus[1].Rows, 2);
  // Two rows of 48 give the height of 96.
  EXPECT_EQ(optus[1].Striped, (Size{15144, 96}));
  EXPECT_EQ(optus[1].Tiles, (std::vector<Size>{{1380, 48}, {1764, 48}}));
  EXPECT_EQ(optus[2].Rows, 2);
  EXPECT_EQ(optus[2].Striped, (Size{15144, 96}));
  EXPECT_EQ(optus[2].Suffix, "_PARAPET360_SCROLLING");
  // Whole is not part of the page's form, so it is read from the definitions themselves.
  EXPECT_TRUE(fullLengthTable("Optus Stadium")[0].Whole);
  EXPECT_FALSE(fullLengthTable("Optus Stadium")[2].Whole);
  EXPECT_TRUE(fullLengthTable("MCG").empty());
  // Unlike screen keys, venue names are matched with their case.
  EXPECT_TRUE(fullLengthTable("optus stadium").empty());
  // The tiles are boards of the venue.
  for (const auto& d : fullLengthTable("Optus Stadium"))
    for (const auto& t : d.Tiles) {
      // Only venue and size are compared, so one board of the tile's size is enough.
      bool found = false;
      for (const auto& s : builtinScreens()) found |= s.Venue == "Optus Stadium" && s.W == t.W && s.H == t.H;
      EXPECT_TRUE(found) << t.W;
    }
}

TEST(Venues, VenuesJson) {
  std::string out = venuesJSON();
  ASSERT_TRUE(out.starts_with("[\n {\n  \"league\": \"A-League\",\n  \"venue\": \"HBF Park\",\n"));
  ASSERT_TRUE(out.ends_with("\n }\n]\n"));
  EXPECT_NE(out.find("  \"screen\": \"North/South ribbon\",\n"), std::string::npos);  // "/" unescaped
  // Unset fields are left out: no length stands between the size and the gaps, and the gap carries
  // no side, yet a false "on" is written.
  EXPECT_NE(out.find("  \"w\": 8092,\n  \"h\": 84,\n  \"fps\": 30,\n  \"file\": \"mp4\",\n  \"on\": false,\n"
                     "  \"gaps\": [\n   {\n    \"from\": 3783,\n    \"to\": 4309\n   }\n  ]\n"),
            std::string::npos);
  EXPECT_NE(out.find("\"fps\": 59.94,"), std::string::npos);
  auto v = core::json::parse(out);
  ASSERT_TRUE(v);
  // Parsing and dumping again must give the same bytes, so member order and number format have to
  // survive; the dump itself lacks the final line feed.
  EXPECT_EQ(*core::json::dump(*v, 1) + "\n", out);
  auto back = core::json::decode<std::vector<Screen>>(out);
  ASSERT_TRUE(back);
  // Fields left out of the JSON must decode to their defaults for the boards to compare equal.
  EXPECT_EQ(*back, builtinScreens());
}
