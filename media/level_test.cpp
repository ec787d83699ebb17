#include "media/level.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/fs.h"
#include "media/decode_rgb.h"
#include "media/level_pool.h"
#include "media/test_util.h"

using namespace media;
using media::testing::TempDir;

namespace {

// A 960 × 80 ribbon, 4 s at 25 fps, lossless: six copies of a logo, the fourth
// drawn `raise` rows higher from 1 s to 2.5 s.
std::string ribbon(const TempDir& dir, int raise) {
  std::string graph;
  for (int x : {60, 200, 340, 480, 620, 760}) {
    auto box = [&](int y, const char* when) {
      graph += fmt::format(
          ",drawbox=x={0}:y={1}:w=40:h=40:color=0xE0C020:t=fill{2},drawbox=x={3}:y={4}:w=20:h=12:color=0x203040:t=fill{"
          "2}",
          x, y, when, x + 10, y + 10);
    };
    if (x == 480 && raise) {
      box(20 - raise, ":enable='between(t,1,2.5)'");
      box(20, ":enable='not(between(t,1,2.5))'");
    } else {
      box(20, "");
    }
  }
  std::string path = dir / "ribbon.mkv";
  EXPECT_TRUE(media::testing::ffmpeg({"-f", "lavfi", "-i", "color=c=0x203040:s=960x80:r=25:d=4", "-vf", "null" + graph,
                                      "-c:v", "ffv1", "-pix_fmt", "bgr0", path}));
  return path;
}

VideoInfo info(const std::string& path, int64_t w, int64_t h, double fps = 25, double duration = 4) {
  return {path, std::filesystem::path(path).filename().string(), w, h, fps, duration, false, false};
}

// The rgb24 frame of path at t seconds.
std::vector<uint8_t> frameAt(const std::string& path, double t) {
  return std::vector<uint8_t>([&] {
    std::string out = media::testing::runOut({"ffmpeg", "-v", "error", "-ss", fmt::format("{}", t), "-i", path,
                                              "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    return std::vector<uint8_t>(out.begin(), out.end());
  }());
}

// A stand-in ffmpeg: decodes give `frames` frames of zeros (plus `extra` bytes);
// encodes record their arguments in args.txt and swallow their input.
std::string fakeFFmpeg(const TempDir& dir, size_t frameBytes, double frames, int status = 0) {
  std::string path = dir / "ffmpeg";
  std::ofstream(path) << "#!/bin/sh\n"
                      << "case \"$*\" in *pipe:0*) echo \"$@\" > " << (dir / "args.txt")
                      << "; cat >/dev/null; exit 0;; esac\n"
                      << "head -c " << static_cast<size_t>(frameBytes * frames) << " /dev/zero\n"
                      << "echo '  bad things  ' >&2\n"
                      << "exit " << status << "\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace

TEST(Level, TextsAndJSON) {
  EXPECT_EQ(levelNote(3, 250), "Repeated logos lined up in 3 of 250 frames");
  LevelInfo l;
  EXPECT_EQ(l.Describe(), "level check skipped");
  EXPECT_EQ(Describe(nullptr), "level check skipped");
  l.Checked = l.Level = true;
  EXPECT_EQ(l.Describe(), "repeated logos line up");
  l.Level = false;
  l.Max = 6, l.From = 1.2, l.To = 4;
  EXPECT_EQ(l.Describe(), "repeated logos are up to 6 px out of line (1.2\u20134.0 s)");
  l.X = {480, 60};
  EXPECT_EQ(core::json::dump(toJSON(l)).value(),
            R"({"checked":true,"level":false,"max":6,"from":1.2,"to":4,"share":0,"x":[480,60],"repeats":0})");
  EXPECT_EQ(
      core::json::dump(toJSON(LevelInfo{.Note = "not a ribbon design"})).value(),
      R"({"checked":false,"level":false,"max":0,"from":0,"to":0,"share":0,"repeats":0,"note":"not a ribbon design"})");
}

TEST(Level, ResultConfirmsMovesSeenInTheNextFrame) {
  auto ref = lvMove{0, 29, 0, true, 0, true};
  auto mv = [](int a, int shift, bool sure = true, int group = 0) {
    return lvMove{a, a + 29, shift, sure, group, false};
  };
  // Frame 1 is out of line and so is frame 2 (confirmed); frame 3 only once
  // (frame 4 is in line); frame 5 is out but last.
  std::vector<lvMoves> frames = {
      {ref, mv(100, 0), mv(200, 0)},  {ref, mv(100, 3), mv(200, -4), mv(300, 2, false)},
      {ref, mv(130, 3), mv(240, -4)},  // 200 → 240: a + b moves 80, still the same copy
      {ref, mv(100, 5), mv(200, 0)},  {ref, mv(100, 0), mv(200, 0)},
      {ref, mv(100, 6), mv(200, 6)},
  };
  LevelInfo l = levelResult(frames);
  EXPECT_TRUE(l.Checked);
  EXPECT_FALSE(l.Level);
  EXPECT_EQ(l.Max, 4);
  EXPECT_DOUBLE_EQ(l.From, 0.2);
  EXPECT_DOUBLE_EQ(l.To, 0.2 + 0.2);
  EXPECT_EQ(l.X, (std::vector<int64_t>{100, 200}));
  EXPECT_EQ(l.Repeats, 3);  // two sure copies plus one; the unsure one is not counted
  EXPECT_DOUBLE_EQ(l.Share, 1.0 / 6);

  // One frame alone, or nothing out of line: level.
  LevelInfo one = levelResult({{ref, mv(100, 5)}});
  EXPECT_TRUE(one.Checked && one.Level);
  EXPECT_EQ(one.Share, 0);
  EXPECT_EQ(one.Max, 0);
}

TEST(Level, OnlyRibbonsAreChecked) {
  TempDir dir;
  std::string fake = fakeFFmpeg(dir, 1920 * 320 * 3, 1);
  for (auto [w, h] : std::vector<std::pair<int64_t, int64_t>>{{1919, 320}, {1000, 15}, {2406, 401}, {0, 0}}) {
    auto r = CheckLevel(fake, info(dir / "x.mp4", w, h));
    ASSERT_TRUE(r) << w << "x" << h;
    EXPECT_FALSE(r->Checked);
    EXPECT_EQ(r->Note, "not a ribbon design");
  }
  // 1920 = 6 × 320 is a ribbon; one frame gives a level result with share 0.
  auto r = CheckLevel(fake, info(dir / "x.mp4", 1920, 320));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(r->Checked && r->Level);
  EXPECT_EQ(r->Share, 0);
}

TEST(Level, DecodingErrors) {
  TempDir dir;
  const size_t bytes = 96 * 16 * 3;
  VideoInfo v = info(dir / "clip.mp4", 96, 16);
  auto none = CheckLevel(fakeFFmpeg(dir, bytes, 0.5), v);  // a short frame only
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "no frames");
  auto failed = CheckLevel(fakeFFmpeg(dir, bytes, 2, 1), v);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "reading clip.mp4: exit status 1 bad things");
  auto missing = CheckLevel((dir / "no-ffmpeg"), v);
  EXPECT_FALSE(missing);

  // The frame function's error stops the decode and is returned; short tails are dropped.
  int seen = 0;
  auto stopped = decodeRGB({}, fakeFFmpeg(dir, bytes, 5.5), v, "", [&](std::span<const uint8_t> f) -> core::Result<> {
    EXPECT_EQ(f.size(), bytes);
    return ++seen == 2 ? core::fail("enough") : core::Result<>();
  });
  EXPECT_EQ(stopped.error().message, "enough");
  EXPECT_EQ(seen, 2);
  seen = 0;
  EXPECT_TRUE(decodeRGB({}, fakeFFmpeg(dir, bytes, 5.5), v, "", [&](std::span<const uint8_t>) -> core::Result<> {
    ++seen;
    return {};
  }));
  EXPECT_EQ(seen, 5);

  std::stop_source cancel;
  cancel.request_stop();
  auto cancelled =
      decodeRGB(cancel.get_token(), fakeFFmpeg(dir, bytes, 2), v, "", [](auto) { return core::Result<>(); });
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

TEST(Level, AbsurdSizesAreRefused) {
  VideoInfo v = info("/nonexistent.mp4", 99999, 99999);
  auto r = LevelVideo({}, "ffmpeg", v, "/tmp/never.mkv", [](double) {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "the picture is too large to analyse (99999 × 99999)");
  EXPECT_FALSE(rgbFrameBytes(info("x", 0, 10)));
}

TEST(Level, ParallelAnalysisMatchesSequential) {
  TempDir dir;
  std::string path = ribbon(dir, 4);
  VideoInfo v = info(path, 960, 80);
  // Every frame at the source's rate, analysed one by one and on several workers.
  std::vector<lvMoves> seq;
  leveler lv(960, 80);
  levelPool pool(960, 80, 4);
  ASSERT_TRUE(decodeRGB({}, "ffmpeg", v, "", [&](std::span<const uint8_t> f) -> core::Result<> {
    seq.push_back(lv.analyse(f));
    pool.push(f);
    return {};
  }));
  auto par = pool.finish();
  ASSERT_TRUE(par);
  ASSERT_EQ(seq.size(), 100u);
  EXPECT_EQ(*par, seq);
  EXPECT_EQ(pool.lastBg(), lv.bg);
}

TEST(Level, ChecksAndLevelsARibbon) {
  TempDir dir;
  std::string path = ribbon(dir, 4);
  VideoInfo v = info(path, 960, 80);
  auto r = CheckLevel("ffmpeg", v);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_TRUE(r->Checked);
  EXPECT_FALSE(r->Level);
  EXPECT_EQ(r->Max, 4);
  EXPECT_NEAR(r->From, 1.0, 0.21);
  EXPECT_NEAR(r->To, 2.4, 0.21);
  EXPECT_EQ(r->X, (std::vector<int64_t>{480}));
  EXPECT_EQ(r->Repeats, 6);
  EXPECT_NEAR(r->Share, 7.0 / 20, 0.06);
  // One worker gives the same result.
  auto one = checkLevel("ffmpeg", v, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(core::json::dump(toJSON(*one)).value(), core::json::dump(toJSON(*r)).value());

  std::string out = dir / "levelled.mkv";
  std::vector<double> fractions;
  auto moved = LevelVideo({}, "ffmpeg", v, out, [&](double f) { fractions.push_back(f); });
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_NEAR(*moved, 38, 3);  // 1 s to 2.5 s at 25 fps
  ASSERT_FALSE(fractions.empty());
  EXPECT_EQ(fractions.back(), 1);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  // The raised copy is back in line: the frame at 1.5 s equals the one at 0.5 s.
  auto before = frameAt(out, 0.5), during = frameAt(out, 1.5), source = frameAt(path, 1.5);
  ASSERT_EQ(during.size(), 960u * 80 * 3);
  EXPECT_EQ(during, before);
  EXPECT_NE(source, frameAt(path, 0.5));
  auto again = CheckLevel("ffmpeg", info(out, 960, 80));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Level);
}

TEST(Level, LevelledCopyArguments) {
  TempDir dir;
  const size_t bytes = 96 * 16 * 3;
  VideoInfo v = info(dir / "clip.mp4", 96, 16, 0, 0);  // no frame rate: written at 25
  auto moved = LevelVideo({}, fakeFFmpeg(dir, bytes, 3), v, dir / "out.mkv", [](double) {});
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(*moved, 0);
  std::string args = core::fs::readFile(dir / "args.txt").value();
  EXPECT_NE(args.find("-f rawvideo -pix_fmt rgb24 -s 96x16 -r 25 -i pipe:0 -i file:"), std::string::npos) << args;
  EXPECT_NE(args.find("-c:v libx264 -qp 0 -preset ultrafast"), std::string::npos) << args;
  // The sound is carried decoded, so no encoder delay of the source's codec comes along.
  EXPECT_NE(args.find("-map 1:a? -c:a pcm_f32le"), std::string::npos) << args;
}

TEST(Level, TemporaryCopyIsAlwaysRemoved) {
  std::string path;
  {
    auto t = levelTemp::make();
    ASSERT_TRUE(t) << t.error().message;
    path = t->path();
    EXPECT_TRUE(std::filesystem::path(path).filename().string().starts_with("lumastrider-level-"));
    EXPECT_EQ(std::filesystem::path(path).extension(), ".mkv");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // A failed levelling leaves it behind; the object still removes it.
    auto r = LevelVideo({}, "ffmpeg", info("/nonexistent/clip.mp4", 96, 16), path, [](double) {});
    EXPECT_FALSE(r);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}
