/*
 * Checks how targets become preview items and how their layout is put into words. Most tests build
 * boards, group them into targets and compare the resulting items, while the wording is tested
 * directly from a table. No video is opened successfully: the source is a filled-in VideoInfo
 * whose path doesn't exist, which is enough for tile arithmetic and forces the fallback where a
 * smart plan would need the clip.
 */
#include "media/preview_items.h"

#include <gtest/gtest.h>

#include "screens/targets.h"

namespace media {
namespace {

// The 16:9 shape gives tiles of 142 px at a height of 80, the number most expected texts rest on.
VideoInfo hd() {
  VideoInfo v;
  v.Path = "/nowhere/clip.mp4";
  v.Name = "clip.mp4";
  v.Width = 1920;
  v.Height = 1080;
  v.FPS = 25;
  v.Duration = 10;
  return v;
}

// The content is static unless given, because scrolling content changes the wording of an output
// with zones even when the mode is "center".
screens::Options fit(std::string mode, std::vector<screens::Gap> gaps = {}, std::string content = "static") {
  screens::Options o;
  o.Fit = std::move(mode);
  o.Gaps = std::move(gaps);
  o.Content = std::move(content);
  return o;
}

TEST(PreviewItems, LayoutWords) {
  // Has exactly the size of the first case, the one way to get "Kept as is" without the scaling
  // note.
  VideoInfo ribbon = hd();
  ribbon.Width = 1920;
  ribbon.Height = 100;
  // Cuts a 1000 px output into sections of 400 and 500 px.
  const std::vector<screens::Gap> zone{{400, 500, ""}};
  struct Case {
    VideoInfo src;
    screens::Size size;
    screens::Options opt;
    std::string words;
  } cases[] = {
      {ribbon, {1920, 100}, fit("asis"), "Kept as is"},
      {hd(), {1000, 80}, fit("asis"), "Kept as is, scaled from 1920 × 1080"},
      {hd(), {142, 80}, fit("wrap"), "Seamless for scrolling, 1 copy"},
      {hd(), {1000, 80}, fit("wrap"), "Seamless for scrolling, 7 copies"},
      {hd(), {1000, 80}, fit("smart"), "Smart extend"},
      {hd(), {1000, 80}, fit("cut"), "8 tiles edge to edge"},
      {hd(), {1000, 80}, fit("center"), "7 whole tiles of 142 px, background at the ends"},
      {hd(), {994, 80}, fit("center"), "7 whole tiles of 142 px"},
      {hd(), {142, 80}, fit("center"), "1 whole tile of 142 px"},
      {hd(), {100, 80}, fit("center"), "1 tile, cropped to the middle"},
      {hd(), {1000, 80}, fit("center", zone), "1 blackout zone, 2 sections laid out on their own (whole tiles: 2, 3)"},
      {hd(), {1000, 80}, fit("smart", zone), "Smart extend, 1 blackout zone, 2 sections laid out on their own"},
      {hd(), {1000, 80}, fit("wrap", zone), "1 blackout zone, scrolling carries across"},
      {hd(), {1000, 80}, fit("center", zone, "scrolling"), "1 blackout zone, scrolling carries across"},
  };
  for (const auto& c : cases) EXPECT_EQ(layoutWords(c.src, c.size, c.opt), c.words) << c.opt.Fit << " " << c.size.W;
}

screens::Screen board(std::string venue, std::string name, int64_t w, int64_t h, double fps = 0) {
  screens::Screen s;
  s.Venue = std::move(venue);
  s.Screen = std::move(name);
  s.W = w;
  s.H = h;
  s.FPS = fps;
  return s;
}

TEST(PreviewItems, OneItemPerOutputWithEveryBoardOnce) {
  app::app a("ffmpeg", "ffmpeg", "token");
  screens::Options job = fit("center");
  job.Format = "hap";
  // Lets boards with different rates form separate targets, so the merging of items can be seen.
  job.ScreenFPS = true;
  // Same size, fill and zones but different rates: two targets, one preview item.
  std::vector<screens::Screen> boards{board("MCG", "Ribbon", 1000, 80, 25), board("MCG", "Fascia", 1000, 80, 50),
                                      board("MCG", "Ribbon", 1000, 80, 50), board("", "Ribbon", 1000, 80, 50),
                                      board("", "", 1000, 80, 50),          board("MCG", "Halo", 2000, 80)};
  // The three targets are 1000 × 80 at 25, the same size at 50, and the 2000 px board.
  auto targets = screens::groupTargets(25, boards, job);
  ASSERT_EQ(targets.size(), 3u);
  ASSERT_TRUE(screens::nameTargets("/out/clip.mp4", targets, 25));
  auto items = previewItems(a, hd(), targets, "/out/clip.mp4");
  ASSERT_EQ(items.size(), 2u);
  // The second "MCG Ribbon" comes from the 50 fps target and is dropped as a duplicate, the board
  // without venue and name adds nothing, and plain "Ribbon" counts as a name of its own.
  EXPECT_EQ(items[0].Label, "MCG Ribbon, MCG Fascia, Ribbon");
  EXPECT_EQ(items[0].Size, (screens::Size{1000, 80}));
  EXPECT_EQ(items[0].Mode, "center");
  EXPECT_EQ(items[0].opt.Fit, "center");
  EXPECT_EQ(items[0].Detail, "7 whole tiles of 142 px, background at the ends");
  EXPECT_EQ(items[0].file, "/out/clip_1000x80_HAP.mov");  // the first target's, HAP when there is no H.264
  // Scale stays 0 until the items are laid out on pages.
  EXPECT_EQ(items[0].Scale, 0);
  EXPECT_EQ(items[1].Label, "MCG Halo");
  EXPECT_EQ(items[1].Size.W, 2000);
}

TEST(PreviewItems, ZonesAndModesMakeTheirOwnItems) {
  app::app a("ffmpeg", "ffmpeg", "token");
  screens::Screen plain = board("A", "One", 1000, 80), zoned = board("A", "Two", 1000, 80),
                  same = board("A", "Three", 1000, 80);
  zoned.Gaps = {{400, 500, ""}};
  // On a 1000 px board, 500 to 600 from the right is 400 to 500 from the left, so this board
  // shares an item with "Two".
  same.Gaps = {{500, 600, "right"}};  // the same columns measured from the right
  auto targets = screens::groupTargets(25, {plain, zoned, same}, fit("center"));
  auto items = previewItems(a, hd(), targets, "/out/clip.mp4");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Label, "A One");
  EXPECT_EQ(items[1].Label, "A Two, A Three");
  EXPECT_EQ(items[1].file, "/out/clip_1000x80.mp4");
}

TEST(PreviewItems, SmartThatCannotBePlannedShowsWholeTiles) {
  app::app a("ffmpeg", "ffmpeg", "token");
  // The source does not exist, so no smart plan can be made for it.
  auto targets = screens::groupTargets(25, {board("A", "Narrow", 200, 80)}, fit("auto"));
  auto items = previewItems(a, hd(), targets, "/out/clip.mp4");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Mode, "center");
  // The options must follow the fallback too, since the frame and the wording are made from them.
  EXPECT_EQ(items[0].opt.Fit, "center");
  // 200 px holds one tile of 142 and leaves 58 px for the background.
  EXPECT_EQ(items[0].Detail, "1 whole tile of 142 px, background at the ends");
}

}  // namespace
}  // namespace media
