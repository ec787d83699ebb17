/*
 * Checks the clip helpers for size, rate, probe words, key and ffmpeg arguments, and the two cache
 * functions that work on plain folders. No test here starts a decoder or builds a videoTable. The
 * folder tests put the process id in their temporary names, so that parallel runs don't collide,
 * and delete the folders at the end.
 */
#include "design/videos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/video_clip.h"

using namespace design;
namespace stdfs = std::filesystem;

namespace {

// Sizes shrink in proportion to even numbers and small videos aren't enlarged. For 3840 × 2160,
// both no limit (0) and 5000 give a height of 1536, with the width 2730.67 brought to 2730. For
// 20000 × 100 the width is held to 16384, and 81.92 becomes 82. The smallest result is 2 × 2.
TEST(Videos, PictureSize) {
  struct {
    int64_t w, h, maxH, pw, ph;
  } cases[] = {
      {3840, 2160, 540, 960, 540},    {3840, 2160, 0, 2730, 1536}, {3840, 2160, 5000, 2730, 1536},
      {20000, 100, 2160, 16384, 82},  {64, 36, 1080, 64, 36},      {1, 1, 0, 2, 2},
      {1921, 1081, 1080, 1920, 1080},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(videoSize(c.w, c.h, c.maxH), std::make_pair(c.pw, c.ph)) << c.w << "x" << c.h << " " << c.maxH;
  }
}

// Rates up to 60 stay as they are, and 0 or a negative one becomes 25. Those above come down to 50
// or 60: 61 gives 50, yet 60.4 gives 60.
TEST(Videos, Rates) {
  struct {
    double src, want;
  } cases[] = {{59.94, 59.94}, {100, 50}, {119.88, 60}, {0, 25}, {-1, 25}, {60.4, 60}, {61, 50}, {25, 25}, {121, 60}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(videoRate(c.src), c.want) << c.src;
}

TEST(Videos, ReportWords) {
  const std::string rgba =
      "  Stream #0:0: Video: png (MPNG / 0x474E504D), rgba(pc), 64x36, 25 fps\n"
      "  Stream #0:1: Video: h264 (High), yuv420p, 64x36\n";
  EXPECT_TRUE(videoAlpha(rgba));
  // The brackets after png are dropped, while those of prores further down hold a profile that
  // joins the name.
  EXPECT_EQ(videoCodec(rgba), "png");
  // Only the first video line counts; "yuva" must stand as a word.
  EXPECT_FALSE(videoAlpha("Stream #0:0: Video: h264, yuv420p\nStream #0:1: Video: png, rgba\n"));
  EXPECT_FALSE(videoAlpha("Stream #0:0: Video: h264, xyuva420p\n"));
  EXPECT_TRUE(videoAlpha("Stream #0:0: Video: prores (4444) (ap4h / 0x68347061), yuva444p12le(tv)\n"));
  EXPECT_EQ(videoCodec("Stream #0:0: Video: prores (4444) (ap4h / 0x68347061), yuva444p12le"), "prores 4444");
  EXPECT_EQ(videoCodec("Stream #0:0: Audio: aac"), "");
}

TEST(Videos, KeyAndArguments) {
  const std::string key = videoKey("/v/a.mp4", 10, 5, 540);
  EXPECT_EQ(key.size(), 20u);
  // Each of these differs from key in one argument, so all four must take part in it.
  for (auto other : {videoKey("/v/a.mp4", 11, 5, 540), videoKey("/v/a.mp4", 10, 6, 540),
                     videoKey("/v/a.mp4", 10, 5, 541), videoKey("/v/b.mp4", 10, 5, 540)}) {
    EXPECT_NE(other, key);
  }
  videoClip c{.path = "/v/a.mp4", .pw = 960, .ph = 540, .fps = 30000.0 / 1001, .ext = "jpg"};
  // The length is written with three decimals, so 299.9996 becomes "300.000"; the rate 30000.0 /
  // 1001 must come back as an exact fraction.
  auto args = videoArgs(c, "/cache/k", 299.9996);
  const std::vector<std::string> want{"-hide_banner",
                                      "-nostdin",
                                      "-y",
                                      "-v",
                                      "error",
                                      "-i",
                                      "file:/v/a.mp4",
                                      "-map",
                                      "0:v:0",
                                      "-an",
                                      "-sn",
                                      "-dn",
                                      "-t",
                                      "300.000",
                                      "-vf",
                                      "fps=30000/1001,scale=960:540:flags=lanczos,setsar=1",
                                      "-pix_fmt",
                                      "yuvj444p",
                                      "-c:v",
                                      "mjpeg",
                                      "-q:v",
                                      "2",
                                      "-f",
                                      "image2",
                                      "-atomic_writing",
                                      "1",
                                      "-start_number",
                                      "0",
                                      "file:/cache/k/%06d.jpg"};
  EXPECT_EQ(args, want);
  c.alpha = true;
  c.ext = "png";
  args = videoArgs(c, "/cache/k", 1);
  // Entries 16 to 21 follow the value of "-vf" and are the ones that choose the picture format;
  // PNG must keep the alpha channel, hence rgba.
  EXPECT_EQ(std::vector<std::string>(args.begin() + 16, args.begin() + 22),
            (std::vector<std::string>{"-pix_fmt", "rgba", "-c:v", "png", "-compression_level", "1"}));
  // Must match the %06d pattern passed to ffmpeg, or countFrames wouldn't find the pictures.
  EXPECT_EQ(frameName(12, "png"), "000012.png");
}

// Each folder holds 400 bytes, a quarter of them in a subfolder, which makes 1600 against a cap of
// 900. Removing "old" leaves 1200, "open" is skipped, and removing "mid" leaves 800, so "new"
// stays.
TEST(Videos, TidyRemovesTheOldestClosedFolders) {
  const stdfs::path cache = stdfs::temp_directory_path() / ("videos-tidy-" + std::to_string(::getpid()));
  const auto now = stdfs::file_time_type::clock::now();
  int age = 10;
  for (std::string k : {"old", "open", "mid", "new"}) {
    stdfs::create_directories(cache / k / "sub");
    std::ofstream(cache / k / "000000.jpg") << std::string(300, 'x');
    std::ofstream(cache / k / "sub" / "x") << std::string(100, 'x');
    // Set after the files are written, because creating entries renews the folder's time. The
    // falling age makes each folder an hour newer than the one before.
    stdfs::last_write_time(cache / k, now - std::chrono::hours(age--));
  }
  videoTidy(cache.string(), 900, [](const std::string& k) { return k == "open"; });
  std::vector<std::string> left;
  for (const auto& e : stdfs::directory_iterator(cache)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"new", "open"}));
  stdfs::remove_all(cache);
  videoTidy(cache.string(), 0, [](const std::string&) { return false; });  // no cache: nothing to do
}

// With picture 3 missing, counting from 0 stops at 3. Counting from 4 gives 5, since the gap below
// the start isn't looked at. Another extension finds nothing.
TEST(Videos, FramesCountedWithoutAGap) {
  const stdfs::path dir = stdfs::temp_directory_path() / ("videos-count-" + std::to_string(::getpid()));
  stdfs::create_directories(dir);
  for (int n : {0, 1, 2, 4}) std::ofstream(dir / frameName(n, "jpg")) << "x";
  EXPECT_EQ(countFrames(dir.string(), "jpg", 0), 3);
  EXPECT_EQ(countFrames(dir.string(), "jpg", 4), 5);
  EXPECT_EQ(countFrames(dir.string(), "png", 0), 0);
  stdfs::remove_all(dir);
}

}  // namespace
