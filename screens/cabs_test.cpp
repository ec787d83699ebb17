/*
 * Exercises the cabinet code from validation through placement and module cells to the notes and
 * keys. The expected values are worked out by hand on small screens, so each rectangle can be
 * checked against the inputs. The placement and text tests build their zones with sections(), and
 * one cell test feeds placeCabs into layoutCells, so those cases also cover how the steps fit
 * together.
 */
#include "screens/cabs.h"

#include <gtest/gtest.h>

using namespace screens;

namespace {

// An accepted layout becomes "", so the tables can hold one expected string for both outcomes.
std::string err(const core::Result<>& r) { return r ? "" : r.error().message; }

// Drops numbers and module sizes, so whole placements can be compared by position and order alone.
std::vector<Rect> rects(const std::vector<cabinet>& cabs) {
  std::vector<Rect> out;
  for (const auto& c : cabs) out.push_back(c.r);
  return out;
}

}  // namespace

TEST(Cabs, Checks) {
  const std::string runMsg = "cabinet row 1: enter how many, and their width and height in pixels";
  // Fields left out of a run are 0, which is valid for the height and module sides. The last case
  // has three valid runs that add up to 6000 cabinets, so only the total can fail.
  struct {
    std::vector<CabRun> runs;
    std::string err;
  } runs[] = {
      {{}, ""},
      {{{2000, 16384, 4096, 4096, 4096}}, ""},
      {{{10, 320, 0, 0, 0}}, ""},
      {{{2001, 320}}, runMsg},
      {{{0, 320}}, runMsg},
      {{{1, 0}}, runMsg},
      {{{1, 16385}}, runMsg},
      {{{1, 320, -1}}, runMsg},
      {{{1, 320, 4097}}, runMsg},
      {{{1, 320, 0, 4097}}, runMsg},
      {{{1, 320, 0, 0, -1}}, runMsg},
      {{{1, 320}, {1, 320, 0, 0, 5000}}, "cabinet row 2: enter how many, and their width and height in pixels"},
      {{{2000, 10}, {2000, 10}, {2000, 10}}, "a layout can have up to 5000 cabinets"},
  };
  for (const auto& c : runs) EXPECT_EQ(err(validCabs(c.runs)), c.err);

  const std::string rowMsg = "cabinet rows 1: enter how many rows and their height in pixels";
  // 501 bands of one row pass the check per band and fail on the total, while one band of 501 rows
  // already fails on its own range.
  struct {
    std::vector<CabRow> rows;
    std::string err;
  } rows[] = {
      {{}, ""},
      {{{500, 8192}}, ""},
      {std::vector<CabRow>(500, {1, 8}), ""},
      {std::vector<CabRow>(501, {1, 8}), "a layout can have up to 500 rows"},
      {{{501, 8}}, rowMsg},
      {{{0, 8}}, rowMsg},
      {{{1, 0}}, rowMsg},
      {{{1, 8193}}, rowMsg},
      {{{1, 8}, {1, -8}}, "cabinet rows 2: enter how many rows and their height in pixels"},
  };
  for (const auto& c : rows) EXPECT_EQ(err(validRows(c.rows)), c.err);
}

TEST(Cabs, Placement) {
  // One run across the screen, full height.
  auto one = placeCabs(1000, 100, {{10, 100}}, {}, {});
  // The size must be asserted first, as the loop indexes ten entries.
  ASSERT_EQ(one.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(one[i].n, i + 1);
    EXPECT_EQ(one[i].r, (Rect{i * 100, 0, i * 100 + 100, 100}));
  }

  // Bands: one cabinet per band, numbered along the top row first; the last band is cut.
  auto two = placeCabs(1000, 100, {{10, 100}}, {{2, 40}}, {});
  // Ten cabinets in two bands make 20. Index 9 ends the top row and index 10 starts the second,
  // which shows that numbering follows rows and not runs.
  ASSERT_EQ(two.size(), 20u);
  EXPECT_EQ(two[9].r, (Rect{900, 0, 1000, 40}));
  EXPECT_EQ(two[10].n, 11);
  EXPECT_EQ(two[10].r, (Rect{0, 40, 100, 80}));
  auto three = placeCabs(1000, 100, {{10, 100}}, {{3, 40}}, {});
  ASSERT_EQ(three.size(), 30u);
  // The third band would span 80 to 120 and is cut at 100.
  EXPECT_EQ(three[29].r, (Rect{900, 80, 1000, 100}));
  // The second row of 60 already reaches past the screen, so the band of 10s adds no cabinets.
  EXPECT_EQ(placeCabs(1000, 100, {{1, 100}}, {{2, 60}, {4, 10}}, {}).size(), 2u);

  // Around a zone from 400 to 500; the last cabinet reaches past the screen.
  auto zoned = placeCabs(1000, 100, {{5, 200}}, {}, sections(1000, {{400, 500}}));
  // The sections are 0 to 400 and 500 to 1000. Two cabinets fill the first; the fifth starts at
  // 900 and stays there, because no section follows.
  EXPECT_EQ(rects(zoned),
            (std::vector<Rect>{
                {0, 0, 200, 100}, {200, 0, 400, 100}, {500, 0, 700, 100}, {700, 0, 900, 100}, {900, 0, 1100, 100}}));

  // Runs lower than the screen stack from the top; the last one is cut.
  auto stacked = placeCabs(200, 250, {{2, 100, 100, 0, 0}}, {}, {});
  // Each column has tops at 0, 100 and 200, and sorting interleaves the two columns.
  EXPECT_EQ(rects(stacked), (std::vector<Rect>{{0, 0, 100, 100},
                                               {100, 0, 200, 100},
                                               {0, 100, 100, 200},
                                               {100, 100, 200, 200},
                                               {0, 200, 100, 250},
                                               {100, 200, 200, 250}}));
  // A run higher than the screen is as high as the screen.
  EXPECT_EQ(placeCabs(100, 50, {{1, 100, 80}}, {}, {})[0].r, (Rect{0, 0, 100, 50}));
}

TEST(Cabs, Cells) {
  struct want {
    Rect r;
    int64_t col, row;
    std::string label;
    bool left, top;
  };
  // A size mismatch leaves only this lambda, so the later checks of the test still run.
  auto check = [](const std::vector<moduleCell>& got, const std::vector<want>& w) {
    ASSERT_EQ(got.size(), w.size());
    for (size_t i = 0; i < w.size(); ++i) {
      // Adds the cell's index to a failure message.
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].r, w[i].r);
      EXPECT_EQ(got[i].col, w[i].col);
      EXPECT_EQ(got[i].row, w[i].row);
      EXPECT_EQ(got[i].label, w[i].label);
      EXPECT_EQ(got[i].cabLeft, w[i].left);
      EXPECT_EQ(got[i].cabTop, w[i].top);
    }
  };
  // 320 / 160 and 160 / 80 give two columns and two rows. The cabinet number 7 comes from the
  // input, not from its place in the list.
  check(layoutCells({{{0, 0, 320, 160}, 160, 80, 7}}), {{{0, 0, 160, 80}, 0, 0, "7.1", true, true},
                                                        {{160, 0, 320, 80}, 1, 0, "7.2", false, true},
                                                        {{0, 80, 160, 160}, 0, 1, "7.3", true, false},
                                                        {{160, 80, 320, 160}, 1, 1, "7.4", false, false}});
  // A narrower last column; rows counted from the screen's top in module heights.
  check(layoutCells({{{0, 160, 330, 240}, 160, 80, 2}}), {{{0, 160, 160, 240}, 0, 2, "2.1", true, true},
                                                          {{160, 160, 320, 240}, 1, 2, "2.2", false, true},
                                                          {{320, 160, 330, 240}, 2, 2, "2.3", false, true}});
  // Without both module sides a cabinet is one module, labelled by its number, one column wide.
  check(layoutCells({{{0, 0, 320, 160}, 160, 0, 1}, {{320, 0, 480, 80}, 160, 80, 2}}),
        {{{0, 0, 320, 160}, 0, 0, "1", true, true}, {{320, 0, 480, 80}, 1, 0, "2", true, true}});
  // Module columns run on across a row of cabinets.
  auto cells = layoutCells(placeCabs(960, 80, {{2, 480, 0, 160, 80}}, {}, {}));
  // Each cabinet has 480 / 160 = 3 columns and one row, so index 3 is the first module of the
  // second cabinet.
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[3].col, 3);
  EXPECT_EQ(cells[4].col, 4);
  EXPECT_EQ(cells[5].col, 5);
  // The column runs on to 5, but the label counts within the cabinet.
  EXPECT_EQ(cells[5].label, "2.3");
}

TEST(Cabs, Texts) {
  // 9 × 200 = 1,800, which leaves 120 of 1,920.
  EXPECT_EQ(cabsNote(1920, {{9, 200}}, {}), "the cabinets add up to 1,800 px, 120 px short of the screen's LED");
  EXPECT_EQ(cabsNote(1920, {{10, 200}}, {}), "the cabinets add up to 2,000 px, 80 px more than the screen's LED");
  EXPECT_EQ(cabsNote(1920, {{6, 320}}, {}), "");
  // The zone takes 100 px, so 900 px of cabinets match exactly.
  EXPECT_EQ(cabsNote(1000, {{9, 100}}, sections(1000, {{400, 500}})), "");
  EXPECT_EQ(rowsNote(100, {}), "");
  EXPECT_EQ(rowsNote(100, {{2, 50}}), "");
  EXPECT_EQ(rowsNote(1100, {{2, 500}}), "the rows add up to 1,000 px, 100 px short of the screen's height");
  EXPECT_EQ(rowsNote(100, {{3, 40}}), "the rows add up to 120 px, 20 px more than the screen's height");
  EXPECT_EQ(rowsText({}), "");
  EXPECT_EQ(rowsText({{2, 80}, {1, 40}}), "rows 2 × 80, 1 × 40");
  EXPECT_EQ(cabsText({}), "");
  EXPECT_EQ(cabsText({{10, 320, 160, 160, 80}}), "10 × 320×160 (modules 160×80)");
  // A module width without a height is left out of the text, just as it does not split a cabinet.
  EXPECT_EQ(cabsText({{10, 320}, {2, 100, 0, 50, 0}}), "10 × 320, 2 × 100");
  EXPECT_EQ(cabsKey({{10, 320, 160, 160, 80}}, {{2, 80}}), "10:320x160/160x80;r2:80;");
  // Both layouts place the same ten cabinets, yet their keys differ because the entries do.
  EXPECT_NE(cabsKey({{10, 320}}, {}), cabsKey({{5, 320}, {5, 320}}, {}));
}
