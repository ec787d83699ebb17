/*
 * Checks drawn frames by their pixels. The tests build a prepared generator through make(), in
 * some cases set a badge, the end card or a stripe on it by hand, then draw chosen frames and
 * compare single pixels or whole column ranges. Small pictures and round frame rates keep the
 * expected frame numbers and columns easy to work out by hand. The last tests call the drawing
 * helpers directly, without a generator.
 */
#include "patterns/gen.h"

#include <gtest/gtest.h>

#include "media/png.h"

namespace patterns {
namespace {

using rgb3 = std::array<uint8_t, 3>;

// The buffer is packed RGB without row padding, so w must be the width it was drawn with; x and y
// are not checked.
rgb3 at(const std::vector<uint8_t>& buf, int64_t w, int64_t x, int64_t y) {
  const size_t i = (static_cast<size_t>(y) * w + x) * 3;
  return {buf[i], buf[i + 1], buf[i + 2]};
}

// Returns whether every pixel of columns [x0, x1) in every row is c.
bool columnsAre(const std::vector<uint8_t>& buf, int64_t w, int64_t h, int64_t x0, int64_t x1, rgb3 c) {
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = x0; x < x1; ++x)
      if (at(buf, w, x, y) != c) return false;
  return true;
}

constexpr rgb3 kWhite{255, 255, 255}, kBlack{0, 0, 0};

// The pattern is normalised first because the planner expects that; 30 is the length given to
// kinds that take theirs from the screen.
patternGen make(int64_t w, int64_t h, double fps, const Pattern& p, genInfo info = {}) {
  auto normed = norm(p);
  EXPECT_TRUE(normed) << (normed ? "" : normed.error().message);
  return newPatternGenInfo(w, h, fps, 30, *normed, info);
}

// A small solid badge for the drawing steps that use one.
image badgeOf(int w, int h, rgb3 c) {
  // Only the colour bytes are written; alpha stays as blankImage left it.
  image b = blankImage(w, h);
  for (size_t i = 0; i < b.Pix.size(); i += 4) b.Pix[i] = c[0], b.Pix[i + 1] = c[1], b.Pix[i + 2] = c[2];
  return b;
}

// The two sizes 161 high show that height alone does not decide: 400 wide counts as tall, 640 wide
// does not.
TEST(Unit, TallAndRibbons) {
  struct {
    int64_t w, h;
    bool tall;
    int64_t unit;
  } cases[] = {{13408, 80, false, 1}, {1920, 1080, true, 2}, {1080, 1920, true, 2}, {640, 160, false, 2},
               {3840, 2160, true, 4}, {400, 161, true, 1},   {640, 161, false, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(isTall(c.w, c.h), c.tall) << c.w << "x" << c.h;
    EXPECT_EQ(unitOf(c.w, c.h), c.unit) << c.w << "x" << c.h;
  }
}

TEST(Frames, DeadPixelWhiteThenBlack) {
  // A step of 0.4 s at 25 fps is 10 frames, so white is 0 to 9 and black 10 to 19. Frame 25 lies
  // past the end and still shows the last step.
  auto g = make(64, 16, 25, {.Kind = "deadpixel", .StepSecs = 0.4});
  EXPECT_EQ(g.frames, 20);
  EXPECT_FALSE(g.hasBadge);
  EXPECT_FALSE(g.logoCard);
  std::vector<uint8_t> buf;
  for (int64_t n : {0, 9}) {
    g.frame(n, buf);
    EXPECT_TRUE(columnsAre(buf, 64, 16, 0, 64, kWhite)) << n;
  }
  for (int64_t n : {10, 19, 25}) {
    g.frame(n, buf);
    EXPECT_TRUE(columnsAre(buf, 64, 16, 0, 64, kBlack)) << n;
  }
}

TEST(Frames, UniformGreysInTurn) {
  // Each grey lasts 10 frames; frames 5, 15, 25 and 35 sample the middle of each.
  auto g = make(8, 8, 10, {.Kind = "uniform", .StepSecs = 1});
  std::vector<uint8_t> buf;
  const uint8_t greys[] = {64, 128, 191, 255};
  for (int i = 0; i < 4; ++i) {
    g.frame(i * 10 + 5, buf);
    EXPECT_EQ(at(buf, 8, 3, 3), (rgb3{greys[i], greys[i], greys[i]})) << i;
  }
}

TEST(Frames, ColourFieldsComeFirstAndNeverShowTheCard) {
  // Two colours of 10 frames and 2 s of movement at 10 fps make 40 frames; the fields end with
  // frame 19.
  auto g = make(32, 8, 10, {.Kind = "test", .Colours = {"blue", "red"}, .ColourSecs = 1, .MoveSecs = 2});
  EXPECT_EQ(g.frames, 40);
  g.badge = std::make_shared<image>(badgeOf(4, 2, {1, 2, 3}));
  g.logoCard = true;
  std::vector<uint8_t> buf;
  g.frame(0, buf);
  EXPECT_EQ(at(buf, 32, 5, 5), (rgb3{255, 0, 0}));  // table order: red before blue
  g.frame(19, buf);
  EXPECT_EQ(at(buf, 32, 5, 5), (rgb3{0, 0, 255}));
  // The card covers the last min(frames ÷ 5, 2 × fps) = 8 frames of the moving test.
  g.frame(31, buf);
  EXPECT_NE(at(buf, 32, 14, 3), (rgb3{1, 2, 3}));
  g.frame(32, buf);
  // The 4 × 2 badge is centred on 32 × 8, so its top left pixel is (14, 3) and column 13 is still
  // the black around it.
  EXPECT_EQ(at(buf, 32, 14, 3), (rgb3{1, 2, 3}));
  EXPECT_EQ(at(buf, 32, 13, 3), kBlack);

  // With no moving part there is nothing for the card to cover, so even the last frame stays
  // green.
  auto fieldsOnly = make(32, 8, 10, {.Kind = "test", .Colours = {"green"}, .ColourSecs = 1});
  fieldsOnly.badge = g.badge;
  fieldsOnly.logoCard = true;
  fieldsOnly.frame(fieldsOnly.frames - 1, buf);
  EXPECT_TRUE(columnsAre(buf, 32, 8, 0, 32, {0, 255, 0}));
}

// The whole length is rounded once; the moving test gets the frames the fields leave.
TEST(Frames, MovingTestGetsTheFramesLeft) {
  // In total 3 × 0.33 s × 25 = 24.75 rounds to 25 frames, while each field alone is 8.25, rounded
  // to 8.
  auto left = make(32, 8, 25, {.Kind = "test", .Colours = {"red", "green", "blue"}, .ColourSecs = 0.33});
  EXPECT_EQ(left.frames, 25);  // 3 × 8 frames of colour and one over
  EXPECT_EQ(left.moveFrames, 0);
  left.badge = std::make_shared<image>(badgeOf(4, 2, {1, 2, 3}));
  left.logoCard = true;
  std::vector<uint8_t> buf;
  left.frame(24, buf);
  EXPECT_TRUE(columnsAre(buf, 32, 8, 0, 32, {0, 0, 255}));  // the last colour, no card

  // Here 2.5 s × 25 = 62.5 rounds up to 63, and each field of 12.5 frames to 13.
  auto moving =
      make(32, 8, 25, {.Kind = "test", .Colours = {"red", "green", "blue"}, .ColourSecs = 0.5, .MoveSecs = 1});
  EXPECT_EQ(moving.frames, 63);
  EXPECT_EQ(moving.moveFrames, 24);  // 63 − 3 × 13
}

TEST(Frames, BlackoutZones) {
  // An invalid zone (no width) leaves one run and blacks out nothing.
  auto bad = make(40, 8, 10, {.Kind = "deadpixel", .StepSecs = 1}, {.Gaps = {{.From = 10, .To = 10}}});
  EXPECT_EQ(bad.secs, (std::vector<screens::segment>{{0, 40}}));
  EXPECT_TRUE(bad.dark.empty());

  // A zone runs from From up to but not including To, while segments hold a start and a width: 15
  // to 25 becomes {15, 10}.
  auto g = make(40, 8, 10, {.Kind = "deadpixel", .StepSecs = 1}, {.Gaps = {{.From = 15, .To = 25}}});
  EXPECT_EQ(g.secs, (std::vector<screens::segment>{{0, 15}, {25, 15}}));
  EXPECT_EQ(g.dark, (std::vector<screens::segment>{{15, 10}}));
  std::vector<uint8_t> buf;
  g.frame(0, buf);
  EXPECT_TRUE(columnsAre(buf, 40, 8, 0, 15, kWhite));
  EXPECT_TRUE(columnsAre(buf, 40, 8, 15, 25, kBlack));
  EXPECT_TRUE(columnsAre(buf, 40, 8, 25, 40, kWhite));

  // The end card is blacked out in the zone too.
  auto card = make(40, 8, 10, {.Kind = "test", .MoveSecs = 1}, {.Gaps = {{.From = 15, .To = 25}}});
  // Centred, the 30 px badge spans columns 5 to 34 and so crosses the zone. Black there proves
  // that the blackout comes after the card; white at column 10 proves that the card was drawn.
  card.badge = std::make_shared<image>(badgeOf(30, 4, kWhite));
  card.logoCard = true;
  card.frame(card.frames - 1, buf);
  EXPECT_TRUE(columnsAre(buf, 40, 8, 15, 25, kBlack));
  EXPECT_EQ(at(buf, 40, 10, 3), kWhite);
}

TEST(MovingBadge, CopiesTravelLeftAndWrap) {
  auto g = make(1000, 80, 50, {.Kind = "test", .MoveSecs = 1});
  g.badge = std::make_shared<image>(badgeOf(100, 20, {9, 9, 9}));
  g.hasBadge = true;
  g.badgeAt = {700, 58};
  EXPECT_EQ(g.roomAbove(), 58);
  // d = 1100 over 50 frames is 22 px a frame: two copies so none moves over 12.
  auto first = g.logoSpots(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (point{700, 58}));
  EXPECT_EQ(first[1], (point{150, 58}));
  for (int64_t n = 0; n < g.frames; ++n) {
    // Every copy of the next frame is at most 12 px left of one of this frame's,
    // counted across the wrap.
    auto a = g.logoSpots(n), b = g.logoSpots(n + 1);
    for (const auto& next : b) {
      bool near = false;
      // Adding 1100 before the remainder keeps the distance positive across the wrap: from −92 to
      // 997 it is −92 − 997 + 1100 = 11.
      for (const auto& cur : a) near = near || (cur.x - next.x + 1100) % 1100 <= 12;
      EXPECT_TRUE(near) << n;
      // At −100 the 100 px badge is just wholly off the left edge; at 1000 it would be off the
      // right.
      EXPECT_GE(next.x, -100);
      EXPECT_LT(next.x, 1000);
    }
  }
  EXPECT_EQ(g.logoSpots(g.frames), first);  // the last frame joins the first
}

TEST(MovingBadge, PasteKeepsOffRunEnds) {
  auto g = make(200, 80, 50, {.Kind = "test", .MoveSecs = 1}, {.Gaps = {{.From = 100, .To = 120}}});
  g.badge = std::make_shared<image>(badgeOf(60, 10, {7, 7, 7}));
  std::vector<uint8_t> buf(200 * 80 * 3, 0);
  // Starting at −10 the badge is cut at the picture's left edge and, further in, by the margin.
  g.pasteLogo(buf.data(), {-10, 5});
  EXPECT_EQ(at(buf, 200, 3, 5), kBlack);  // the run's first 4 columns stay free
  EXPECT_EQ(at(buf, 200, 4, 5), (rgb3{7, 7, 7}));
  // The badge covers columns 80 to 139, so this one paste meets the end of the first run, the zone
  // and the start of the second run.
  g.pasteLogo(buf.data(), {80, 20});
  EXPECT_EQ(at(buf, 200, 95, 20), (rgb3{7, 7, 7}));
  EXPECT_EQ(at(buf, 200, 96, 20), kBlack);   // run end margin
  EXPECT_EQ(at(buf, 200, 110, 20), kBlack);  // the zone
  EXPECT_EQ(at(buf, 200, 124, 20), (rgb3{7, 7, 7}));
  EXPECT_EQ(at(buf, 200, 123, 20), kBlack);
}

TEST(Slate, ProgressBarFills) {
  auto g = make(100, 40, 10, {.Kind = "slate", .MapSecs = 1});
  EXPECT_FALSE(g.isStill());  // the bar moves
  std::vector<uint8_t> buf;
  // Frame 4 is the fifth of ten, so the bar counts the current frame as done and fills columns 0
  // to 49.
  g.frame(4, buf);  // 100 × 5 ÷ 10 columns done
  for (int64_t y : {38, 39}) {
    EXPECT_EQ(at(buf, 100, 49, y), (rgb3{40, 200, 240}));
    EXPECT_EQ(at(buf, 100, 50, y), (rgb3{40, 40, 40}));
  }
  EXPECT_EQ(at(buf, 100, 10, 37), kBlack);
  g.frame(9, buf);
  // The last row alone is checked as a picture 100 wide and 1 high; on the final frame the bar
  // must reach its right end.
  EXPECT_TRUE(columnsAre(std::vector<uint8_t>(buf.end() - 100 * 3, buf.end()), 100, 1, 0, 100, {40, 200, 240}));
}

TEST(Stripe, RowsCarryOn) {
  // Columns 5 and 6 lie in a zone, so black; the last row ends past the frame.
  auto g = make(10, 2, 10, {.Kind = "deadpixel", .StepSecs = 1}, {.Gaps = {{.From = 5, .To = 7}}});
  // Ten columns cut into rows of 4 need three rows, each 2 px high, hence 4 × 6.
  g.stripe = screens::fullLength{.Name = "x", .W = 10, .H = 2, .Row = 4};
  EXPECT_EQ(g.outSize(), (screens::Size{4, 6}));
  // The buffer starts filled with 77, so a pixel that out() fails to write shows up as '?' below,
  // including the padding after the last row.
  std::vector<uint8_t> frameBuf, outBuf(4 * 6 * 3, 77);
  const auto& pic = g.out(0, frameBuf, outBuf);
  ASSERT_EQ(&pic, &outBuf);
  std::string rows;
  for (int64_t y = 0; y < 6; ++y) {
    for (int64_t x = 0; x < 4; ++x) rows += at(pic, 4, x, y) == kWhite ? 'W' : at(pic, 4, x, y) == kBlack ? '.' : '?';
    rows += '|';
  }
  EXPECT_EQ(rows, "WWWW|WWWW|W..W|W..W|WW..|WW..|");

  // Without a stripe the frame buffer itself comes back, with no copy made.
  auto plain = make(10, 2, 10, {.Kind = "deadpixel", .StepSecs = 1});
  EXPECT_EQ(&plain.out(0, frameBuf, outBuf), &frameBuf);
}

TEST(PngFit, Sizes) {
  struct {
    // The first case shrinks 2160 × 2048 ÷ 3840 = 1152; 0 sets no limit; a picture already below
    // the limit is not enlarged.
    int64_t w, h, largest, pw, ph;
  } cases[] = {{3840, 2160, 2048, 2048, 1152}, {13408, 80, 0, 13408, 80}, {1920, 1080, 2048, 1920, 1080}};
  for (const auto& c : cases) {
    auto g = make(c.w, c.h, 10, {.Kind = "deadpixel", .StepSecs = 0.1});
    auto png = g.pngFit(0, c.largest);
    ASSERT_TRUE(png);
    auto img = media::decodePNG(*png);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->W, c.pw);
    EXPECT_EQ(img->H, c.ph);
    EXPECT_EQ(img->Pix[0], 255);
    EXPECT_EQ(img->Pix[3], 255);
  }
}

TEST(Primitives, FillBlendAndPaste) {
  image img = blankImage(4, 3);
  // The rectangle is clipped to columns 0 and 1 and rows 1 and 2; right and bottom are exclusive,
  // so column 2 stays black.
  fill(img, {-2, 1, 2, 9}, {10, 20, 30});
  EXPECT_EQ(img.Pix[(1 * 4 + 1) * 4 + 1], 20);
  EXPECT_EQ(img.Pix[(2 * 4 + 2) * 4], 0);
  blend(img, 3, 0, {255, 255, 255}, 128);
  EXPECT_EQ(img.Pix[3 * 4], 128);  // 255 × 128 ÷ 255
  blend(img, 4, 0, {255, 255, 255}, 128);  // outside: ignored

  std::vector<uint8_t> rgb(5 * 2 * 3, 0);
  // Of the 3 × 3 badge only two columns of its top row fit into the 5 × 2 picture; the rest must
  // be cut off without writing outside the buffer.
  pasteIntoRGB(rgb.data(), 5, 2, badgeOf(3, 3, {5, 6, 7}), 3, 1);
  EXPECT_EQ(at(rgb, 5, 3, 1), (rgb3{5, 6, 7}));
  EXPECT_EQ(at(rgb, 5, 4, 1), (rgb3{5, 6, 7}));
  EXPECT_EQ(at(rgb, 5, 2, 1), kBlack);
  EXPECT_EQ(at(rgb, 5, 3, 0), kBlack);
}

TEST(Primitives, FitFaceAndText) {
  const std::vector<std::string> lines{"END 13408", "00:00"};
  auto wide = fitFace(1000, lines, 40, 6);
  EXPECT_TRUE(wide.fits);
  EXPECT_EQ(wide.size, 40);
  auto narrow = fitFace(100, lines, 40, 6);
  EXPECT_TRUE(narrow.fits);
  EXPECT_LT(narrow.size, 40);
  EXPECT_LE(media::textWidth(*narrow.face, lines[0]), 100);
  // The next larger size, one step of 0.92 up, would be too wide, so the face found is the largest
  // that fits.
  EXPECT_GT(media::textWidth(*monoFace(narrow.size / 0.92), lines[0]), 100);
  // When even the smallest size is too wide, the size stays at that minimum and fits tells the
  // caller not to draw.
  auto none = fitFace(5, lines, 40, 6);
  EXPECT_FALSE(none.fits);
  EXPECT_EQ(none.size, 6);

  image img = blankImage(200, 40);
  auto face = monoFace(20);
  auto box = text(img, *face, {255, 255, 255}, 100, 20, 'c', "MID");
  EXPECT_EQ(box.right - box.left, media::textWidth(*face, "MID"));
  // One pixel of slack allows for rounding when an odd width or height is centred.
  EXPECT_LE(std::abs((box.left + box.right) / 2 - 100), 1);
  EXPECT_LE(std::abs((box.top + box.bottom) / 2 - 20), 1);
  EXPECT_EQ(measure(*face, 190, 20, 'r', "MID").right, 190);
  // Only pixels brighter than half count, so a faint edge does not pass for drawn text.
  int lit = 0;
  for (int64_t y = box.top; y < box.bottom; ++y)
    for (int64_t x = box.left; x < box.right; ++x) lit += img.Pix[(y * 200 + x) * 4] > 128;
  EXPECT_GT(lit, 20);
}

}  // namespace
}  // namespace patterns
