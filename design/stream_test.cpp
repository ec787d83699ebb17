/*
 * Checks the limits and ffmpeg arguments as pure functions, the stall limit against a real clock,
 * and a whole stream against a running ffmpeg. The timed tests use spans of milliseconds, so their
 * margins count on threads being scheduled promptly. The last test writes into a temporary folder
 * and reads the program's shared log.
 */
#include "design/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/diag.h"
#include "app/test_body.h"
#include "media/madewith.h"
#include "media/test_util.h"

using namespace design;
using namespace std::chrono_literals;

namespace {

TEST(Stream, ValidStream) {
  // Several cases sit right at a bound. 432000 frames at 120 fps last exactly 3600 s and pass; at
  // 100 fps they last 4320 s and are refused, as is one frame more at 120.
  struct {
    int64_t w, h;
    double fps;
    int64_t frames;
    const char* err;
  } cases[] = {
      {32768, 1080, 50, 10, nullptr},
      {8, 8, 1, 1, nullptr},
      {32769, 1080, 50, 10, "a ribbon must be between 8 × 8 and 32768 × 1080 pixels"},
      {100, 1081, 50, 10, "a ribbon must be between 8 × 8 and 32768 × 1080 pixels"},
      {7, 8, 50, 10, "a ribbon must be between 8 × 8 and 32768 × 1080 pixels"},
      {100, 8, 0.5, 10, "the frame rate must be 1 to 120 fps"},
      {100, 8, 121, 10, "the frame rate must be 1 to 120 fps"},
      {100, 8, 120, 432000, nullptr},
      {100, 8, 100, 432000, "a clip can be up to an hour long"},
      {100, 8, 120, 432001, "a clip can be up to an hour long"},
      {100, 8, 50, 0, "a clip can be up to an hour long"},
  };
  for (const auto& c : cases) {
    streamOpen o{.W = c.w, .H = c.h, .FPS = c.fps, .Frames = c.frames};
    auto r = validStream(o);
    if (!c.err) EXPECT_TRUE(r) << c.w << "x" << c.h << " " << c.fps << " " << c.frames;
    else EXPECT_EQ(r.error().message, c.err) << c.w << "x" << c.h << " " << c.fps << " " << c.frames;
  }
}

// Builds the expected command from fixed pieces, which pins the music arguments between the input
// and the codec, and -an to streams without music.
TEST(Stream, Args) {
  const std::string comment = "comment=" + media::madeWithComment();
  const std::vector<std::string> in{"-hide_banner", "-nostdin", "-y",         "-v",   "error",
                                    "-f",           "rawvideo", "-pix_fmt",   "rgba", "-s",
                                    "64x16",        "-r",       "30000/1001", "-i",   "pipe:0"};
  const std::vector<std::string> x264{"-c:v",     "libx264rgb", "-crf", "4",        "-preset",
                                      "veryfast", "-g",         "250",  "-pix_fmt", "rgb24"};
  const std::vector<std::string> tail{"-metadata", comment, "-metadata",    "creation_time=now",
                                      "-f",        "mov",   "file:/d/c.mov"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  streamOpen o{.W = 64, .H = 16, .FPS = 29.97, .Frames = 50};
  EXPECT_EQ(streamArgs(o, "/d/c.mov"), join({in, x264, {"-an"}, tail}));

  for (auto [ltc, filter] :
       {std::pair{0, "apad"}, {1, "pan=stereo|c0=c1|c1=c1,apad"}, {2, "pan=stereo|c0=c0|c1=c0,apad"}}) {
    // A start before the track is clamped, -2 to 0.000. The length is 50 / 29.97 = 1.668335 s
    // whatever the start or channel.
    o.Music = streamMusic{.Path = "/m/song.wav", .From = ltc == 0 ? -2 : 1.5, .Ltc = ltc};
    std::vector<std::string> music{"-ss",  ltc == 0 ? "0.000" : "1.500",
                                   "-i",   "file:/m/song.wav",
                                   "-map", "0:v",
                                   "-map", "1:a:0",
                                   "-af",  filter,
                                   "-c:a", "pcm_s16le",
                                   "-ar",  "48000",
                                   "-ac",  "2",
                                   "-t",   "1.668335"};
    EXPECT_EQ(streamArgs(o, "/d/c.mov"), join({in, music, x264, tail})) << ltc;
  }

  // Two columns over the 16384 limit switch the codec to PNG.
  streamOpen wide{.W = 16386, .H = 8, .FPS = 50, .Frames = 1};
  auto a = streamArgs(wide, "/d/c.mov");
  // Drops the 15 input arguments and the 7 of the tail, leaving the codec and -an; a change to
  // either list shifts these counts.
  std::vector<std::string> mid(a.begin() + 15, a.end() - 7);
  EXPECT_EQ(mid, (std::vector<std::string>{"-c:v", "png", "-pix_fmt", "rgb24", "-an"}));
  EXPECT_EQ(a[10], "16386x8");
}

TEST(Stream, StallLimit) {
  std::stop_source idle, touched, capped;
  {
    // a gets no touch and stops after 30 ms. b is touched about every 20 ms, inside its 80 ms. c
    // is touched in time too, but the loop lasts at least 200 ms and passes its 150 ms cap.
    stallLimit a(idle, 30ms, 10s);
    stallLimit b(touched, 80ms, 10s);
    stallLimit c(capped, 40ms, 150ms);
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(20ms);
      b.touch();
      c.touch();
    }
    EXPECT_TRUE(idle.stop_requested());
    EXPECT_FALSE(touched.stop_requested());
    EXPECT_TRUE(capped.stop_requested());
  }
  // Destroyed at once, d must not fire; the sleep outlasts its 10 ms so that a late stop would
  // show.
  std::stop_source released;
  { stallLimit d(released, 10ms, 10ms); }
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(released.stop_requested());
}

// A stream left without frames is dropped with its file, logged, and answers as stopped.
TEST(Stream, WatchdogDropsAnIdleStream) {
  media::testing::TempDir dir;
  app::app a("ffmpeg", "ffmpeg", "t");
  streamTable table(a, {.period = 20ms, .idle = 150ms, .life = 1h});
  const std::string open =
      R"({"name":"Idle","folder":")" + dir.path.string() + R"(","w":16,"h":8,"fps":50,"frames":100})";
  auto opened = table.open(app::testRequest(open).request());
  ASSERT_TRUE(opened) << opened.error().message;
  const std::string id = (*opened)["id"];
  const std::string path = (*opened)["path"];
  EXPECT_EQ(path, dir / "Idle/Idle_16x8.mov");
  // Sends two whole frames of 16 × 8 × 4 = 512 bytes, then nothing, so the idle span runs out with
  // 98 of the 100 frames still owed.
  ASSERT_TRUE(table.frames(app::testRequest(std::string(16 * 8 * 4 * 2, '\x7f'), "/", {{"id", id}}).request()));

  // Polls for about 2 s at least before giving up, as the drop comes at a check some time after
  // the idle span.
  for (int i = 0; i < 200 && table.streamOf(id); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(table.streamOf(id));
  std::this_thread::sleep_for(100ms);  // the watchdog reaps ffmpeg, then removes the file
  EXPECT_FALSE(std::filesystem::exists(path));
  auto [lines, last] = app::theLog().since(0);
  bool logged = false;
  for (const auto& l : lines)
    logged |= l.Kind == "warn" && l.Text == "Designer: Idle_16x8.mov stopped: no frames came for 3 minutes";
  EXPECT_TRUE(logged);
  // The body is one whole frame, so the refusal comes from the stream being gone and not from its
  // size.
  auto late = table.frames(app::testRequest(std::string(16 * 8 * 4, '\0'), "/", {{"id", id}}).request());
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "that clip has stopped; build it again");
  auto closed = table.close(app::testRequest(R"({"id":")" + id + R"("})").request());
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().message, "that clip has stopped; build it again");
}

}  // namespace
