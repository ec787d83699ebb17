/*
 * Runs small hand-made screen lists through the three-way merge and checks the resulting rows,
 * their order and the counts in the result. The helpers build boards and custom sizes, and rows()
 * reduces a list to names and ticks so that order can be compared at a glance. WorkedMerge goes
 * through a whole merge and repeats it on its own output. The other tests take single rules:
 * zones, cabinets, duplicates, placing, the spec comparison and the base made for an older saved
 * list.
 */
#include "screens/merge.h"

#include <gtest/gtest.h>

using namespace screens;

namespace {

// Leaves Slot alone, so the merge treats the row as a venue board. The default size is shared, so
// two boards differ in spec only where a test says so.
Screen board(std::string league, std::string venue, std::string name, int64_t w = 1000, int64_t h = 100) {
  Screen s;
  s.League = std::move(league);
  s.Venue = std::move(venue);
  s.Screen = std::move(name);
  s.W = w;
  s.H = h;
  return s;
}

// A slot of 1 or more makes the merge copy the row through without looking up its key, so no
// league, venue or name is set.
Screen custom(int64_t slot, int64_t w, int64_t h) {
  Screen s;
  s.Slot = slot;
  s.W = w;
  s.H = h;
  return s;
}

// Works on a copy: the same board can stand ticked in the saved list and unticked in the base.
Screen ticked(Screen s) {
  s.On = true;
  return s;
}

Screen withGaps(Screen s, std::vector<Gap> g) {
  s.Gaps = std::move(g);
  return s;
}

// "Board:tick" for each row, custom sizes as "slot N".
std::vector<std::string> rows(const std::vector<Screen>& list) {
  std::vector<std::string> out;
  for (const auto& s : list)
    out.push_back(s.Slot ? "slot " + std::to_string(s.Slot) : s.Screen + (s.On ? ":on" : ":off"));
  return out;
}

}  // namespace

TEST(MergeScreens, WorkedMerge) {
  Screen fascia = board("L", "V", "Fascia"), ribbon = board("L", "V", "Ribbon"), halo = board("L", "U", "Halo");
  std::vector<Screen> base = {fascia, ribbon, halo};
  std::vector<Gap> drawn = {{10, 50, ""}, {0, 30, "right"}};
  // Ribbon stands before Fascia, unlike in the base, to show that the saved order wins. Scoreboard
  // is in neither other list, so it is the user's own. Halo is in the base but not in the new
  // list, so it goes even though it is ticked.
  std::vector<Screen> saved = {custom(1, 640, 64), ticked(withGaps(ribbon, drawn)), fascia,
                               board("L", "V", "Scoreboard", 500, 50), ticked(halo)};
  Screen wide = fascia;
  wide.W = 8192;
  // One new board for each placing rule: Concourse joins venue V, Bowl is a new venue in league L,
  // and Deck belongs to a new league.
  std::vector<Screen> fresh = {wide, ribbon, board("L", "V", "Concourse"), board("L", "W", "Bowl"),
                               board("M", "X", "Deck")};

  auto [list, res] = mergeScreens(saved, base, fresh);
  // Concourse lands after Scoreboard because the user's own board also counts as a row of venue V.
  // Bowl then follows Concourse, by now the last row of league L, and Deck goes to the end.
  EXPECT_EQ(rows(list), (std::vector<std::string>{"slot 1", "Ribbon:on", "Fascia:off", "Scoreboard:off",
                                                  "Concourse:off", "Bowl:off", "Deck:off"}));
  EXPECT_EQ(list[0], saved[0]);
  // The base and the new list both have no zones for Ribbon, so the list left them alone and the
  // drawn ones stay.
  EXPECT_EQ(list[1].Gaps, drawn);
  EXPECT_EQ(list[2].W, 8192);
  EXPECT_EQ(list[3], saved[3]);
  EXPECT_EQ(res.Added, (std::vector<std::string>{"V (L)", "W (L)", "X (M)"}));
  // Only Fascia counts, for its new width. Ribbon keeps the user's zones, so its merged spec
  // equals the saved one.
  EXPECT_EQ(res.Updated, 1);
  EXPECT_EQ(res.Removed, 1);
  EXPECT_EQ(res.String(), "Added V (L), W (L) and 1 more; updated 1 screen; removed 1 screen.");

  // The same list again finds nothing, unless the user changed a board's spec.
  auto [again, res2] = mergeScreens(list, fresh, fresh);
  EXPECT_EQ(again, list);
  EXPECT_EQ(res2.String(), "");
  // Row 4 is Concourse. A size is not kept like zones or cabinets: the list's height of 100
  // replaces 99 even though the list itself did not change.
  list[4].H = 99;
  auto [third, res3] = mergeScreens(list, fresh, fresh);
  EXPECT_EQ(third[4].H, 100);
  EXPECT_EQ(res3.String(), "Updated 1 screen.");
}

TEST(MergeScreens, SummaryText) {
  struct {
    std::vector<std::string> added;
    int updated, removed;
    std::string text;
  } cases[] = {
      {{}, 0, 0, ""},
      {{"North Park (AFL)"}, 0, 0, "Added North Park (AFL)."},
      {{}, 1, 0, "Updated 1 screen."},
      {{}, 0, 3, "Removed 3 screens."},
      {{"A", "B"}, 2, 0, "Added A and B; updated 2 screens."},
      {{"Bay Arena (NBL)", "North Park (AFL)", "C", "D"},
       1,
       3,
       "Added Bay Arena (NBL), North Park (AFL) and 2 more; updated 1 screen; removed 3 screens."},
      {{"A", "B", "C"}, 0, 1, "Added A, B and 1 more; removed 1 screen."},
  };
  for (const auto& c : cases) {
    // Filled in directly, without a merge, so the wording is tested apart from the counting.
    mergeResult r{c.added, c.updated, c.removed};
    EXPECT_EQ(r.String(), c.text);
  }
}

// The user's zones survive when the user changed them and the list did not. If both changed them,
// the list wins. Without a base record there is nothing to compare with, so the list's zones are
// taken.
TEST(MergeScreens, ZonesKeepRule) {
  std::vector<Gap> b = {{0, 10, ""}}, user = {{5, 20, ""}}, list = {{100, 120, ""}};
  struct {
    const char* what;
    std::vector<Gap> base, saved, fresh, want;
    bool inBase;
  } cases[] = {
      {"nobody changed them", b, b, b, b, true},
      {"only the user", b, user, b, user, true},
      {"only the list", b, b, list, list, true},
      {"both", b, user, list, list, true},
      {"an empty side is left", {{0, 10, "left"}}, user, {{0, 10, ""}}, user, true},
      {"right is another side", {{0, 10, ""}}, user, {{0, 10, "right"}}, {{0, 10, "right"}}, true},
      {"not in the base", b, user, b, b, false},
  };
  for (const auto& c : cases) {
    Screen s = board("L", "V", "Ribbon");
    std::vector<Screen> base;
    if (c.inBase) base = {withGaps(s, c.base)};
    auto [list, res] = mergeScreens({withGaps(s, c.saved)}, base, {withGaps(s, c.fresh)});
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].Gaps, c.want) << c.what;
    // The expected count follows from comparing the saved row with the merged one: 0 for "only the
    // user", where the zones stay, and 1 for "both", where the list replaces them.
    EXPECT_EQ(res.Updated, sameSpec(withGaps(s, c.saved), list[0]) ? 0 : 1) << c.what;
  }
}

// Differs from the zone rule in two ways. With a base record, the user's cabinets stay whenever
// the list left its own alone. Without one, they stay if the list has none, while zones would be
// replaced.
TEST(MergeScreens, CabinetKeepRule) {
  std::vector<CabRun> baseRuns = {{10, 100, 100, 0, 0}}, userRuns = {{5, 200, 100, 100, 50}},
                      listRuns = {{20, 50, 100, 0, 0}};
  // Runs and rows are kept or replaced together: in "the list added rows" the runs are unchanged,
  // yet the user's runs go too.
  std::vector<CabRow> userRows = {{2, 50}};
  struct {
    const char* what;
    bool inBase;
    std::vector<CabRun> base, fresh;
    std::vector<CabRow> freshRows;
    bool keep;
  } cases[] = {
      {"the list left them", true, baseRuns, baseRuns, {}, true},
      {"the list changed them", true, baseRuns, listRuns, {}, false},
      {"the list added rows", true, baseRuns, baseRuns, {{1, 100}}, false},
      {"new to the base, none in the list", false, {}, {}, {}, true},
      {"new to the base, runs in the list", false, {}, listRuns, {}, false},
      {"new to the base, rows in the list", false, {}, {}, {{1, 100}}, false},
  };
  for (const auto& c : cases) {
    Screen s = board("L", "V", "Ribbon"), b = s, mine = s, fresh = s;
    b.Cabs = c.base;
    mine.Cabs = userRuns;
    mine.CabRows = userRows;
    fresh.Cabs = c.fresh;
    fresh.CabRows = c.freshRows;
    std::vector<Screen> base;
    if (c.inBase) base = {b};
    auto [list, res] = mergeScreens({mine}, base, {fresh});
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].Cabs, c.keep ? userRuns : c.fresh) << c.what;
    EXPECT_EQ(list[0].CabRows, c.keep ? userRows : c.freshRows) << c.what;
    EXPECT_EQ(res.Updated, 0) << c.what;  // cabinets are not part of the spec
  }
}

TEST(MergeScreens, DuplicatesAndDeletedBoards) {
  Screen a = board("L", "V", "A"), b = board("L", "V", "B"), gone = board("L", "V", "Gone");
  Screen oldA = a;
  oldA.W = 10;
  Screen newA = a;
  newA.W = 20;
  Screen laterA = a;
  laterA.W = 30;
  // A twice in the saved list: the first merged, the second as it was. The later
  // record of a key in the new list counts. B was deleted by the user and stays so.
  // Every row of a dropped board goes.
  auto [list, res] = mergeScreens({ticked(oldA), oldA, ticked(gone), gone}, {a, b, gone}, {newA, b, laterA});
  ASSERT_EQ(list.size(), 2u);
  // Taken from laterA, which overwrites newA's 20 under the same key.
  EXPECT_EQ(list[0].W, 30);
  EXPECT_TRUE(list[0].On);
  // The second row of a placed key is copied as it was, so its width stays 10 and it adds nothing
  // to Updated.
  EXPECT_EQ(list[1], oldA);
  EXPECT_EQ(res.Updated, 1);
  // A dropped key is never marked as placed, so both of its rows are removed and counted.
  EXPECT_EQ(res.Removed, 2);
  // B is in the base but not in the saved list, which the merge reads as deleted by the user.
  EXPECT_TRUE(res.Added.empty());
}

TEST(MergeScreens, PlacingNewBoards) {
  Screen a = board("AFL", "North Park", "A");
  // The custom sizes stand between venue boards to show that placing skips them. The South Oval
  // row is spelt in other letter cases than the new board T, which must still land right after it.
  std::vector<Screen> saved = {a, custom(2, 300, 30), board("afl", "SOUTH OVAL", "S"), custom(3, 10, 10)};
  std::vector<Screen> fresh = {a,
                               board("AFL", "North Park", "B"),
                               board("AFL", "North Park", "C"),
                               board("AFL", "South Oval", "T"),
                               board("AFL", "East Field", "E1"),
                               board("AFL", "East Field", "E2"),
                               board("NBL", "Bay Arena", "Bowl"),
                               board("", "Plaza", "Big screen"),
                               board("", "", "Fan bar"),
                               ticked(board("NBL", "Bay Arena", "Floor"))};
  auto [list, res] = mergeScreens(saved, {a}, fresh);
  // After the venue's last board (letters in any case), never after a custom size;
  // a new venue after its league's last board; a new league at the end.
  EXPECT_EQ(rows(list),
            (std::vector<std::string>{"A:off", "B:off", "C:off", "slot 2", "S:off", "T:off", "E1:off", "E2:off",
                                      "slot 3", "Bowl:off", "Floor:off", "Big screen:off", "Fan bar:off"}));
  // Labels are listed once, in the order of the new list: B and C share the first, Bowl and Floor
  // the fourth. Plaza has no league to add, and Fan bar has no venue, so the board's name is used.
  EXPECT_EQ(res.Added, (std::vector<std::string>{"North Park (AFL)", "South Oval (AFL)", "East Field (AFL)",
                                                 "Bay Arena (NBL)", "Plaza", "Fan bar"}));
  EXPECT_EQ(res.String(), "Added North Park (AFL), South Oval (AFL) and 4 more.");
}

TEST(MergeScreens, SameSpec) {
  Screen a = board("L", "V", "A");
  // One zone from the start, so the edits of Gaps[0] below have something to change.
  a.Gaps = {{1, 2, ""}};
  auto changed = [&](auto edit) {
    Screen b = a;
    edit(b);
    return sameSpec(a, b);
  };
  // Identity, tick and slot are outside the spec. A merge that changes only these would not count
  // as an update.
  EXPECT_TRUE(changed([](Screen& b) { b.League = "X", b.Venue = "Y", b.Screen = "Z", b.On = true, b.Slot = 2; }));
  EXPECT_TRUE(changed([](Screen& b) { b.Cabs = {{1, 2, 3, 0, 0}}; }));
  // An empty side and "left" mean the same, since sides are compared only as right or not right.
  EXPECT_TRUE(changed([](Screen& b) { b.Gaps[0].Side = "left"; }));
  EXPECT_FALSE(changed([](Screen& b) { b.W = 1; }));
  EXPECT_FALSE(changed([](Screen& b) { b.H = 1; }));
  EXPECT_FALSE(changed([](Screen& b) { b.FPS = 50; }));
  EXPECT_FALSE(changed([](Screen& b) { b.Len = 15; }));
  EXPECT_FALSE(changed([](Screen& b) { b.File = "hap"; }));
  EXPECT_FALSE(changed([](Screen& b) { b.TC = true; }));
  EXPECT_FALSE(changed([](Screen& b) { b.Content = "static"; }));
  EXPECT_FALSE(changed([](Screen& b) { b.Name = "R"; }));
  EXPECT_FALSE(changed([](Screen& b) { b.Gaps[0].To = 3; }));
  EXPECT_FALSE(changed([](Screen& b) { b.Gaps[0].Side = "right"; }));
  EXPECT_FALSE(changed([](Screen& b) { b.Gaps.push_back({}); }));
}

TEST(ListBase, OlderSavedList) {
  // "nrl|hbf park|field" is retired; Parapet is still listed, Screen 2 is new to the
  // saved list; the user deleted MCG's Scoreboard.
  Screen field = board("NRL", "HBF Park", "Field"), parapet = board("NRL", "HBF Park", "Parapet 2");
  Screen fresh2 = board("NRL", "HBF Park", "Screen 2"), mcg = board("AFL", "MCG", "Ribbon"),
         score = board("AFL", "MCG", "Scoreboard");
  std::vector<Screen> saved = {ticked(mcg), ticked(field), parapet, custom(1, 5, 5)};
  std::vector<Screen> venues = {mcg, score, parapet, fresh2};
  std::vector<Screen> base = listBase(saved, venues);
  // The saved Field is retired, so HBF Park is a retired venue and Screen 2, which the saved list
  // lacks, is left out of the base. Parapet 2 stays because it is saved. MCG is not affected, so
  // its Scoreboard stays. Field is appended with its saved tick.
  EXPECT_EQ(rows(base), (std::vector<std::string>{"Ribbon:off", "Scoreboard:off", "Parapet 2:off", "Field:on"}));

  auto [list, res] = mergeScreens(saved, base, venues);
  // Field is in the base but no longer listed, so it goes. Screen 2 is missing from the base, so
  // it counts as new. Scoreboard is in the base but not saved, so it stays deleted.
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Ribbon:on", "Parapet 2:off", "Screen 2:off", "slot 1"}));
  EXPECT_EQ(res.String(), "Added HBF Park (NRL); removed 1 screen.");

  // Without retired boards the base is the venue list itself.
  EXPECT_EQ(listBase({mcg}, venues), venues);
}
