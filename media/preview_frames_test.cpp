/*
 * Tests the picture side of previews with real ffmpeg runs on small generated clips, so ffmpeg has
 * to be on the path. Single frames are grabbed as raw RGB and checked by size and colour. Whole
 * pages are then laid out, drawn, decoded from PNG and probed at computed pixels, and preview
 * videos are made and read back with a probe. Items must go through layoutPreview before a page is
 * drawn or a page graph built, because that call sets the scale, page and position the rectangles
 * come from. Plain red sources on a blue background let a single pixel tell tile from filler.
 */
#include "media/preview_frames.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/diag.h"
#include "media/png.h"
#include "media/preview_items.h"
#include "media/test_util.h"

namespace media {
namespace {

namespace mt = media::testing;

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failed
// probe the caller goes on with an empty VideoInfo, so later checks in that test may fail too.
VideoInfo probed(const std::string& path) {
  auto v = Probe("ffmpeg", path);
  EXPECT_TRUE(v) << (v ? "" : v.error().message);
  return v.value_or(VideoInfo{});
}

// Mode and opt.Fit get the same value, as previewItems leaves them. Scale, Page and Y are not set
// here, so a test that needs rectangles calls layoutPreview first.
previewItem ribbon(int64_t w, int64_t h, std::string mode = "center") {
  previewItem it;
  it.Size = {w, h};
  it.Mode = mode;
  it.opt.Fit = mode;
  it.opt.Background = "#0000ff";
  it.Label = "Test Board";
  it.Detail = "whatever";
  return it;
}

// Four bytes a pixel, row by row. The coordinates are not checked, and the pointer is good only
// while img lives unchanged.
const uint8_t* at(const rgbaImage& img, int64_t x, int64_t y) { return &img.Pix[size_t(y * img.W + x) * 4]; }

// The tolerance of 24 a channel absorbs the small colour shifts of YUV conversion and lossy
// encoding; pure red against pure blue is still far outside it.
bool near(const uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[2] - b) < 24;
}

// One 16 × 8 frame is 384 bytes. Asking for 374 succeeds with the surplus dropped, while asking
// for 385 fails although ffmpeg itself ended well.
TEST(PreviewFrames, GrabRGB) {
  std::vector<std::string> red{"-f",       "lavfi", "-i", "color=c=red:s=16x8", "-frames:v", "1",
                               "-pix_fmt", "rgb24", "-f", "rawvideo",           "pipe:1"};
  auto frame = grabRGB("ffmpeg", red, 16 * 8 * 3 - 10);  // more came than asked for: cut
  ASSERT_TRUE(frame) << frame.error().message;
  EXPECT_EQ(frame->size(), 16u * 8 * 3 - 10);
  EXPECT_GE((*frame)[0], 250);

  auto short_ = grabRGB("ffmpeg", red, 16 * 8 * 3 + 1);
  ASSERT_FALSE(short_);
  // The text ends in a space because the message appends ffmpeg's error output after "no frame",
  // and that output is empty here.
  EXPECT_EQ(short_.error().message, "couldn't read a frame: no frame ");

  auto missing = grabRGB("ffmpeg", {"-i", "file:/nowhere/none.mp4", "-f", "rawvideo", "pipe:1"}, 10);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("couldn't read a frame: exit status ")) << missing.error().message;
  // When ffmpeg exits with an error, its own words are carried in the message after the exit
  // status.
  EXPECT_NE(missing.error().message.find("No such file"), std::string::npos);

  auto noProgram = grabRGB("/nowhere/ffmpeg", red, 10);
  ASSERT_FALSE(noProgram);
  EXPECT_TRUE(noProgram.error().message.starts_with("couldn't read a frame: ")) << noProgram.error().message;
}

TEST(PreviewFrames, GrabTime) {
  VideoInfo ten;
  ten.Duration = 10;
  ten.FPS = 25;
  // 25 modulo 10 is 5: the time wraps as if the source looped.
  EXPECT_DOUBLE_EQ(pvGrabTime(ten, 25), 5);
  EXPECT_DOUBLE_EQ(pvGrabTime(ten, 3), 3);
  EXPECT_NEAR(pvGrabTime(ten, 9.99), 9.94, 1e-9);
  // Wrapping comes before the limit: 19.99 becomes 9.99, then 9.94.
  EXPECT_NEAR(pvGrabTime(ten, 19.99), 9.94, 1e-9);
  ten.FPS = 0;  // an unknown rate counts as 1 frame a second
  // At 1 fps the limit is 10 − 1 − 0.02 = 8.98.
  EXPECT_NEAR(pvGrabTime(ten, 9.5), 8.98, 1e-9);
  VideoInfo blip;
  blip.Duration = 0.1;
  // A length of exactly 0.1 s is not longer than 0.1 s, so the time is returned untouched, without
  // wrapping or limit.
  EXPECT_DOUBLE_EQ(pvGrabTime(blip, 7.25), 7.25);
  VideoInfo tiny;
  tiny.Duration = 0.12;
  tiny.FPS = 25;
  // The limit is 0.12 − 0.04 − 0.02 = 0.06, below the requested 0.1.
  EXPECT_NEAR(pvGrabTime(tiny, 0.1), 0.06, 1e-9);
  tiny.FPS = 0;
  // 0.12 − 1 − 0.02 is negative, and the result is held at 0 rather than seeking before the start.
  EXPECT_DOUBLE_EQ(pvGrabTime(tiny, 0.05), 0);  // the limit is below 0
}

TEST(PreviewFrames, RibbonFrameIsTheEncodersPicture) {
  mt::TempDir dir;
  const std::string src = dir / "red.mp4";
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x180:r=25:d=1", "-pix_fmt", "yuv420p", src}));
  app::app a("ffmpeg", "ffmpeg", "token");
  VideoInfo v = probed(src);
  // 1000 × 80: seven tiles of 142 px from column 3, blue background at both ends.
  auto frame = ribbonFrame(a, v, 0.5, ribbon(1000, 80));
  ASSERT_TRUE(frame) << frame.error().message;
  ASSERT_EQ(frame->size(), 1000u * 80 * 3);
  // Packed RGB has three bytes a pixel, and a row is 1000 pixels wide.
  auto px = [&](int x, int y) { return &(*frame)[size_t(y * 1000 + x) * 3]; };
  EXPECT_TRUE(near(px(0, 40), 0, 0, 255));
  EXPECT_TRUE(near(px(500, 40), 255, 0, 0));
  EXPECT_TRUE(near(px(999, 40), 0, 0, 255));

  auto gone = ribbonFrame(a, probed(src), 0.5, ribbon(1000, 80));
  VideoInfo missing = v;
  missing.Path = dir / "gone.mp4";
  auto fail = ribbonFrame(a, missing, 0.5, ribbon(1000, 80));
  ASSERT_FALSE(fail);
  EXPECT_TRUE(fail.error().message.starts_with("couldn't read a frame: ")) << fail.error().message;
}

// The source is one 200 px design repeated three times, 600 px in all, to be extended to 1000 px.
// Full-resolution chroma and quality 0 keep neighbouring columns from bleeding into each other, so
// single edge columns can be compared.
TEST(PreviewFrames, SmartRibbonFrameKeepsTheDesignsEnds) {
  mt::TempDir dir;
  const std::string src = dir / "copies.mp4";
  ASSERT_TRUE(
      mt::ffmpeg({"-filter_complex", "testsrc=size=200x60:rate=25:duration=3,split=3[a][b][c];[a][b][c]hstack=3",
                  "-pix_fmt", "yuv444p", "-crf", "0", src}));
  app::app a("ffmpeg", "ffmpeg", "token");
  VideoInfo v = probed(src);
  auto frame = ribbonFrame(a, v, 1, ribbon(1000, 60, "smart"));
  ASSERT_TRUE(frame) << frame.error().message;
  ASSERT_EQ(frame->size(), 1000u * 60 * 3);
  // Grabs the unextended frame at the same second as the ribbon, as the reference for both edges.
  auto source = grabRGB(
      "ffmpeg", {"-ss", "1.000", "-i", src, "-frames:v", "1", "-vf", "format=rgb24", "-f", "rawvideo", "pipe:1"},
      600 * 60 * 3);
  ASSERT_TRUE(source);
  // The design's first and last columns stay at the ends of the wider ribbon.
  int differ = 0;
  for (int y = 0; y < 60; ++y)
    for (int c = 0; c < 3; ++c) {
      // Column 0 of both pictures is compared here and column 999 against column 599 below. That
      // makes 60 rows × 3 channels × 2 edges = 360 comparisons, of which fewer than 10 may be off
      // by more than 16.
      differ += std::abs((*frame)[size_t(y * 1000) * 3 + c] - (*source)[size_t(y * 600) * 3 + c]) > 16;
      differ += std::abs((*frame)[size_t(y * 1000 + 999) * 3 + c] - (*source)[size_t(y * 600 + 599) * 3 + c]) > 16;
    }
  EXPECT_LT(differ, 10);

  VideoInfo gone = v;
  gone.Path = dir / "gone.mp4";
  EXPECT_FALSE(ribbonFrame(a, gone, 1, ribbon(1000, 60, "smart")));

  // A plannable design keeps its smart block.
  screens::target t;
  t.Size = {1000, 60};
  t.Screens = {screens::Screen{.Venue = "Arena", .W = 1000, .H = 60}};
  t.Opt.Fit = "auto";
  // The fit "auto" has to be resolved first; it stays smart here because the clip exists and a
  // plan can be made from it.
  auto items = previewItems(a, v, {t}, dir / "out.mp4");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Mode, "smart");
  EXPECT_EQ(items[0].Detail, "Smart extend");
  EXPECT_EQ(items[0].file, dir / "out_1000x60.mp4");
}

// Returns the "info" lines logged after line number since.
std::vector<std::string> infoSince(int64_t since) {
  std::vector<std::string> out;
  for (const auto& l : app::theLog().since(since).first)
    if (l.Kind == "info") out.push_back(l.Text);
  return out;
}

TEST(PreviewFrames, StillOfOneRibbon) {
  mt::TempDir dir;
  const std::string src = dir / "Promo.clip.mp4";
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x180:r=25:d=2", "-pix_fmt", "yuv420p", src}));
  app::app a("ffmpeg", "ffmpeg", "token");
  VideoInfo v = probed(src);
  std::vector<previewItem> items{ribbon(3840, 100)};
  const int64_t pages = layoutPreview(items);
  // The second part of since() is the log position; taking it before the call keeps lines of
  // earlier tests out of infoSince.
  const int64_t logged = app::theLog().since(0).second;
  // The source is 2 s long, so 25 s wraps to 1 s, yet the log line checked below names the
  // requested 25.0 s.
  auto pngs = previewStill(a, v, items, pages, 25);
  ASSERT_TRUE(pngs) << pngs.error().message;
  ASSERT_EQ(pngs->size(), 1u);
  auto page = decodePNG(pngs->front());
  ASSERT_TRUE(page);
  ASSERT_EQ(page->W, 1920);
  ASSERT_EQ(page->H, 1080);
  // Background below the block, ink in the title band, the ribbon in its strip and rows.
  for (auto [x, y] : {std::pair{5, 1075}, {960, 1000}, {1915, 500}}) {
    // The block starts at y 40 and is 286 px tall, so it ends at 326 and all three probes lie
    // below it.
    const uint8_t* p = at(*page, x, y);
    EXPECT_EQ(p[0], kPageBackground.R);
    EXPECT_EQ(p[1], kPageBackground.G);
    EXPECT_EQ(p[2], kPageBackground.B);
    EXPECT_EQ(p[3], 255);
  }
  int ink = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 1920; ++x) ink += at(*page, x, y)[0] > 60;
  EXPECT_GT(ink, 200);
  auto [strip, rows] = items[0].rects();
  ASSERT_TRUE(strip);
  EXPECT_TRUE(near(at(*page, 960, strip->Y + strip->H / 2), 255, 0, 0));
  EXPECT_TRUE(near(at(*page, 100, rows[0].Y + 50), 255, 0, 0));
  EXPECT_TRUE(near(at(*page, 1700, rows[1].Y + 50), 255, 0, 0));
  // 21 × 178 = 3738 leaves 102 px, 51 at each end, so the tiles stop at column 3789. The second
  // row starts at column 1920, which puts x 1900 at column 3820, in the background, and x 1700 at
  // column 3620, still in a tile.
  EXPECT_TRUE(near(at(*page, 1900, rows[1].Y + 50), 0, 0, 255));  // 21 tiles of 178 px, then background
  const auto lines = infoSince(logged);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().starts_with("Preview at 25.0 s: 1 ribbon on 1 frame (")) << lines.back();
}

TEST(PreviewFrames, StillRetriesAtTheStartAndFailsWithTheFirstError) {
  mt::TempDir dir;
  const std::string src = dir / "short.mp4";
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x180:r=25:d=1", "-pix_fmt", "yuv420p", src}));
  app::app a("ffmpeg", "ffmpeg", "token");
  // The source claims 100 s, so a grab at 50 s finds no frame; the grab at 0 s does.
  VideoInfo v = probed(src);
  v.Duration = 100;
  std::vector<previewItem> items{ribbon(1000, 80), ribbon(500, 40)};
  const int64_t pages = layoutPreview(items);
  auto pngs = previewStill(a, v, items, pages, 50);
  ASSERT_TRUE(pngs) << pngs.error().message;
  auto page = decodePNG(pngs->front());
  ASSERT_TRUE(page);
  // A 1000 px ribbon is centred from x 460 to 1460, so x 960 and 40 rows down is its middle.
  EXPECT_TRUE(near(at(*page, 960, items[0].rects().second[0].Y + 40), 255, 0, 0));

  v.Path = dir / "gone.mp4";
  const int64_t logged = app::theLog().since(0).second;
  auto fail = previewStill(a, v, items, pages, 50);
  ASSERT_FALSE(fail);
  EXPECT_TRUE(fail.error().message.starts_with("couldn't read a frame: ")) << fail.error().message;
  const auto lines = infoSince(logged);
  ASSERT_FALSE(lines.empty());
  // The summary line is logged even when the still fails.
  EXPECT_TRUE(lines.back().starts_with("Preview at 50.0 s: 2 ribbons on 1 frame (")) << lines.back();
}

// Only a dot after the last separator starts an extension, so the dot in "my.files" is left alone
// and "clip.v2.mp4" loses just ".mp4".
TEST(PreviewVideo, FileNames) {
  EXPECT_EQ(
      previewVideoFiles("C:\\out\\Clip.mov", 3),
      (std::vector<std::string>{"C:\\out\\Clip_PREVIEW_1920x1080.mp4", "C:\\out\\Clip_PREVIEW_1920x1080_page2.mp4",
                                "C:\\out\\Clip_PREVIEW_1920x1080_page3.mp4"}));
  EXPECT_EQ(previewVideoFiles("C:\\my.files\\clip", 1),
            (std::vector<std::string>{"C:\\my.files\\clip_PREVIEW_1920x1080.mp4"}));
  EXPECT_EQ(previewVideoFiles("/my.files/clip.v2.mp4", 1),
            (std::vector<std::string>{"/my.files/clip.v2_PREVIEW_1920x1080.mp4"}));
}

// The first block starts at y 40. Its strip sits 28 px lower at 68 and is 50 px tall, the first
// row follows 6 px below at 124, and the second at 124 + 100 + 2 = 226.
TEST(PreviewVideo, PageGraphSplitsAWideItemIntoStripAndRows) {
  std::vector<previewItem> items{ribbon(3840, 100), ribbon(20000, 100)};
  layoutPreview(items);
  EXPECT_EQ(pvPageGraph({&items[0]}),
            "[0:v]format=yuv444p,setsar=1[b0];"
            "[1:v]setsar=1,format=yuv444p,split=3[r1_0][r1_1][r1_2];"
            "[r1_0]scale=1920:50:flags=area[p1_0];[b0][p1_0]overlay=x=0:y=68:format=yuv444[b1];"
            "[r1_1]crop=1920:100:0:0[p1_1];[b1][p1_1]overlay=x=0:y=124:format=yuv444[b2];"
            "[r1_2]crop=1920:100:1920:0[p1_2];[b2][p1_2]overlay=x=0:y=226:format=yuv444[b3];"
            "[b3]format=yuv420p[v]");
  // A shrunk item is scaled to its shown size first; canvases count on over the page.
  const std::string two = pvPageGraph({&items[0], &items[1]});
  EXPECT_NE(two.find(";[2:v]scale=19200:96:flags=area,setsar=1,format=yuv444p,split=11[r2_0]"), std::string::npos);
  EXPECT_NE(two.find("[b3][p2_0]overlay=x=0:y="), std::string::npos);
  // The first item uses three overlays and the shrunk one eleven, a strip and ten rows, so the
  // last canvas is b14.
  EXPECT_TRUE(two.ends_with("[b14]format=yuv420p[v]")) << two;
}

TEST(PreviewVideo, MakesOnePlayingVideoAPage) {
  mt::TempDir dir, tmp;
  const std::string silent = dir / "silent.mp4", loud = dir / "loud.mp4", made = dir / "made_3840x100.mp4";
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=1", "-pix_fmt", "yuv420p", silent}));
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=1", "-f", "lavfi", "-i", "sine=f=440:d=1",
                          "-pix_fmt", "yuv420p", "-shortest", loud}));
  ASSERT_TRUE(mt::ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=3840x100:r=25:d=0.6", "-pix_fmt", "yuv420p", made}));
  // The page images go to the temporary folder and must be gone afterwards.
  mt::ScopedEnv tmpdir("TMPDIR", tmp.path);

  std::vector<previewItem> items{ribbon(3840, 100), ribbon(1000, 80)};
  items[0].file = made;
  items[1].file = made;  // scaled into a smaller block: any playable file serves here
  items[1].Size = {1000, 80};
  // The silent source covers the case without a sound track, the loud one the case with it.
  for (const std::string& src : {silent, loud}) {
    VideoInfo v = probed(src);
    std::vector<double> progress;
    // The added ".x" is what gets stripped as the extension, so the clip's full name stays in the
    // output name and the two rounds write different files.
    const auto files = previewVideoFiles(dir / (v.Name + ".x"), 1);
    // layoutPreview runs while the arguments are evaluated, before the function body. As items is
    // passed by reference, the body sees the finished layout.
    auto made1 = makePreviewVideo({}, "ffmpeg", v, items, layoutPreview(items), 0.6, 25, files,
                                  [&](double p) { progress.push_back(p); });
    ASSERT_TRUE(made1) << made1.error().message;
    EXPECT_EQ(mt::probeValue(files[0], "stream=codec_name", "v:0"), "h264");
    EXPECT_EQ(mt::probeValue(files[0], "stream=width,height", "v:0"), "1920\n1080");
    // The sources last 1 s, so this also shows that neither picture nor sound runs past the
    // requested 0.6 s.
    EXPECT_NEAR(std::stod(mt::probeValue(files[0], "format=duration")), 0.6, 0.1);
    EXPECT_EQ(mt::probeValue(files[0], "stream=codec_name", "a"), v.HasAudio ? "aac" : "");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1);
    for (double p : progress) EXPECT_LE(p, 1);
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path));

  // Cancelled: no video, no page left behind.
  std::stop_source stop;
  // Stopping before the call makes the outcome certain instead of a race with ffmpeg. The items
  // still hold the layout from the loop above, so one page is passed directly.
  stop.request_stop();
  VideoInfo v = probed(silent);
  auto cancelled = makePreviewVideo(stop.get_token(), "ffmpeg", v, items, 1, 1, 25, previewVideoFiles(dir / "c.mp4", 1),
                                    [](double) {});
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message, "cancelled");
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
}

}  // namespace
}  // namespace media
