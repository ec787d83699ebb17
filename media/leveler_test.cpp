#include "media/leveler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace media;

namespace {

constexpr uint8_t kBg[3] = {20, 30, 40};

// A w × h RGB frame of the background colour.
struct Frame {
  int w, h;
  std::vector<uint8_t> px;
  Frame(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h * 3) {
    for (size_t i = 0; i < px.size(); i += 3) px[i] = kBg[0], px[i + 1] = kBg[1], px[i + 2] = kBg[2];
  }
  void set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || x >= w || y < 0 || y >= h) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  }
  // A logo of width lw with its top-left at (x, y): a block with a hole and a
  // stripe, so that its rows differ from each other.
  void logo(int x, int y, int lw) {
    for (int dy = 0; dy < 20; ++dy)
      for (int dx = 0; dx < lw; ++dx) {
        bool hole = dy >= 5 && dy < 10 && dx >= lw / 4 && dx < lw * 3 / 4;
        if (hole) continue;
        if (dy >= 14 && dy < 16) set(x + dx, y + dy, 250, 250, 250);
        else set(x + dx, y + dy, 200, 60 + dx * 4 % 100, 50);
      }
  }
  std::span<const uint8_t> bytes() const { return px; }
};

}  // namespace

TEST(Leveler, SizesFollowTheHeight) {
  struct {
    int h, maxShift, gap, minW, margin;
  } cases[] = {{16, 4, 12, 6, 6}, {100, 8, 31, 12, 15}, {400, 30, 125, 50, 62}, {80, 6, 25, 10, 12}};
  for (auto c : cases) {
    leveler lv = newLeveler(6 * c.h, c.h);
    EXPECT_EQ(lv.maxShift, c.maxShift) << c.h;
    EXPECT_EQ(lv.gap, c.gap) << c.h;
    EXPECT_EQ(lv.minW, c.minW) << c.h;
    EXPECT_EQ(lv.margin, c.margin) << c.h;
  }
}

TEST(Leveler, BackgroundIsTheMeanOfTheCommonestBorderKey) {
  // Two keys with ten border pixels each: the smaller key wins, and its colour is
  // the mean of its pixels, not the key's.
  Frame f(10, 3);
  for (int x = 0; x < 5; ++x) {
    f.set(x + 5, 0, 200, 200, 200);
    f.set(x, 2, 23, 31, 47);
    f.set(x + 5, 2, 201, 202, 203);
  }
  leveler lv = newLeveler(10, 3);
  lv.background(f.bytes());
  EXPECT_FLOAT_EQ(lv.bg[0], 21.5f);
  EXPECT_FLOAT_EQ(lv.bg[1], 30.5f);
  EXPECT_FLOAT_EQ(lv.bg[2], 43.5f);
  // The counts are cleared for the next frame.
  Frame white(10, 3);
  for (int y : {0, 2})
    for (int x = 0; x < 10; ++x) white.set(x, y, 200, 200, 200);
  lv.background(white.bytes());
  EXPECT_FLOAT_EQ(lv.bg[0], 200);
}

TEST(Leveler, FindsARaisedCopyAndPutsItBack) {
  const int w = 600, h = 40;
  Frame level(w, h), raised(w, h);
  for (int x : {50, 150, 250, 350, 450}) {
    level.logo(x, 10, 30);
    raised.logo(x, x == 250 ? 7 : 10, 30);  // one copy three rows higher
  }
  leveler lv = newLeveler(w, h);
  lvMoves moves = lv.analyse(raised.bytes());
  ASSERT_EQ(moves.size(), 5u);
  EXPECT_EQ(moves[0], (lvMove{50, 79, 0, true, 0, true}));
  for (int i : {1, 3, 4}) EXPECT_EQ(moves[i], (lvMove{moves[i].a, moves[i].b, 0, true, 0, false})) << i;
  EXPECT_EQ(moves[2], (lvMove{250, 279, -3, true, 0, false}));
  EXPECT_EQ(lv.apply(raised.bytes(), moves), level.px);

  // An aligned frame needs nothing moved.
  for (const lvMove& m : lv.analyse(level.bytes())) EXPECT_EQ(m.shift, 0);
}

TEST(Leveler, WideCopiesAreComparedByRowProfiles) {
  const int w = 1200, h = 40;  // logos of 100 columns: wider than 2 × h
  Frame f(w, h);
  for (int x : {50, 300, 550, 800}) f.logo(x, x == 550 ? 12 : 10, 100);
  leveler lv = newLeveler(w, h);
  lvMoves moves = lv.analyse(f.bytes());
  ASSERT_EQ(moves.size(), 4u);
  EXPECT_EQ(moves[2].shift, 2);
  EXPECT_TRUE(moves[2].sure);
  EXPECT_EQ(moves[1].shift, 0);
}

TEST(Leveler, KindsEdgesAndCutCopies) {
  const int w = 700, h = 40;
  Frame f(w, h);
  f.logo(-12, 8, 30);  // cut by the left edge, two rows high
  f.logo(100, 10, 30);
  f.logo(200, 10, 32);  // within 3 columns: the same kind
  f.logo(300, 10, 60);  // another kind
  f.logo(400, 10, 60);
  f.logo(680, 10, 30);  // cut by the right edge, in line
  leveler lv = newLeveler(w, h);
  lv.background(f.bytes());
  auto elems = lv.elements(f.bytes());
  ASSERT_EQ(elems.size(), 6u);
  EXPECT_EQ(elems[0].partial, 'L');
  EXPECT_EQ(elems[0].group, -1);
  EXPECT_EQ(elems[1].group, 0);
  EXPECT_EQ(elems[2].group, 0);
  EXPECT_EQ(elems[3].group, 1);
  EXPECT_EQ(elems[5].partial, 'R');

  lvMoves moves = lv.analyse(f.bytes());
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_EQ(moves[0].group, 0);
  EXPECT_EQ(moves[0].shift, -2);
  EXPECT_TRUE(moves[1].ref);
  EXPECT_FALSE(moves[2].ref);
  EXPECT_EQ(moves[2].shift, 0);
  EXPECT_TRUE(moves[3].ref);
  EXPECT_EQ(moves[5].group, 0);
  EXPECT_EQ(moves[5].shift, 0);
}

TEST(Leveler, ARunAtTheEdgeThatMatchesAWidthIsWholeAndCanBeTheReference) {
  const int w = 400, h = 40;
  Frame f(w, h);
  f.logo(0, 10, 30);  // touches the left edge, full width
  f.logo(100, 13, 30);
  f.logo(200, 10, 30);
  leveler lv = newLeveler(w, h);
  lvMoves moves = lv.analyse(f.bytes());
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_TRUE(moves[0].ref);
  EXPECT_EQ(moves[0].a, 0);
  EXPECT_EQ(moves[1].shift, 3);
  EXPECT_EQ(moves[2].shift, 0);
}

TEST(Leveler, ACutCopyMatchesAKindByItsReferenceWidth) {
  // The listed width is 100; the reference at the left edge is 103 wide, so a cut
  // copy of 105 columns (no listed width) is still compared with that kind.
  const int w = 400, h = 40;
  Frame f(w, h);
  f.logo(0, 10, 103);
  f.logo(150, 10, 100);
  f.logo(w - 105, 12, 105);
  leveler lv = newLeveler(w, h);
  lvMoves moves = lv.analyse(f.bytes());
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_TRUE(moves[0].ref);
  EXPECT_EQ(moves[2], (lvMove{w - 105, w - 1, 2, true, 0, false}));
}

TEST(Leveler, ApplyFillsRowsFromOutsideWithTheBackground) {
  const int w = 300, h = 40;
  Frame f(w, h);
  f.logo(50, 10, 30);
  f.logo(150, 10, 30);
  leveler lv = newLeveler(w, h);
  lv.analyse(f.bytes());
  lv.bg = {99.4f, 99.5f, 0.2f};
  auto out = lv.apply(f.bytes(), {{150, 179, 4, false, 0, false}, {50, 79, 0, true, 0, true}});
  // Rows h-4 … h-1 of the moved span (144 … 185) take the fill colour.
  const uint8_t* p = &out[((h - 1) * w + 144) * 3];
  EXPECT_EQ(p[0], 99);
  EXPECT_EQ(p[1], 100);
  EXPECT_EQ(p[2], 0);
  // Row 6 shows what stood on row 10: the logo's top row.
  EXPECT_EQ(out[(6 * w + 150) * 3], 200);
  EXPECT_EQ(out[(6 * w + 143) * 3], kBg[0]);  // outside the margin: untouched
  EXPECT_EQ(out[(10 * w + 50) * 3], 200);     // the reference stays
}

TEST(Leveler, FillUnsureBorrowsTheNearestSureShift) {
  auto mv = [](int a, int shift, bool sure, int group = 0, bool ref = false) {
    return lvMove{a, a + 29, shift, sure, group, ref};
  };
  std::vector<lvMoves> frames = {
      {mv(0, 0, true, 0, true), mv(100, 3, true)},
      {mv(0, 0, true, 0, true), mv(112, 0, false), mv(300, 0, false)},
      {mv(0, 0, true, 0, true), mv(100, -2, true), mv(300, 0, false, 1)},
      {mv(0, 0, true, 0, true), mv(130, 0, false)},
  };
  fillUnsure(frames, 2);
  EXPECT_EQ(frames[1][1].shift, 3);  // frame 0 is searched before frame 2
  EXPECT_FALSE(frames[1][1].sure);
  EXPECT_EQ(frames[1][2].shift, 0);  // no sure move of its kind near it
  EXPECT_EQ(frames[2][2].shift, 0);  // kind 1 has no sure move
  // Frame 3: frame 2's move is 30 columns away (more than 3 + 10); frame 1's is
  // unsure; at k = 2 the reach is 16, still short of 30.
  EXPECT_EQ(frames[3][1].shift, 0);
  std::vector<lvMoves> near = {{mv(100, 5, true)}, {}, {mv(110, 0, false)}};
  fillUnsure(near, 2);
  EXPECT_EQ(near[2][0].shift, 5);  // k = 2: centres 10 apart, within 16
}
