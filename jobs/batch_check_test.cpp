/*
 * Checks the verdicts, path trimming, batch names and thread pool on hand-made values, with no
 * media file or ffmpeg involved. Messages and JSON are compared whole, so a change in wording,
 * order or rounding shows up here.
 */
#include "jobs/batch_check.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace jobs {
namespace {

// The defaults of 0 describe a screen that takes any rate and, having no length, needs 30 s.
screens::Screen board(std::string name, int64_t w, int64_t h, double fps = 0, double len = 0) {
  screens::Screen s;
  s.Venue = "Arena";
  s.Screen = std::move(name);
  s.W = w;
  s.H = h;
  s.FPS = fps;
  s.Len = len;
  return s;
}

media::VideoInfo video(int64_t w, int64_t h, double fps, double dur) {
  return {"/clips/a.mp4", "a.mp4", w, h, fps, dur};
}

TEST(CheckBatchFile, MatchingScreensAddRateAndLengthProblemsOnce) {
  std::vector<screens::Screen> list = {board("Fascia", 13408, 80, 50, 30), board("Ring", 13408, 80, 25, 30),
                                       board("Small", 1408, 136), board("Ring 2", 13408, 80, 25, 30)};
  // Position 2 has another size and is passed over. Both 25 fps rings complain, since the screen's
  // name is part of the sentence and makes the two texts differ.
  auto f = checkBatchFile(video(13408, 80, 50, 30), list);
  EXPECT_EQ(f.Screens, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(f.Problems,
            (std::vector<std::string>{"It’s 50 fps; Ring needs 25 fps.", "It’s 50 fps; Ring 2 needs 25 fps."}));
  EXPECT_EQ(f.Path, "/clips/a.mp4");
  EXPECT_EQ(f.Name, "a.mp4");
}

TEST(CheckBatchFile, LengthTolerance) {
  struct {
    double fps, dur, len;
    bool problem;
  } cases[] = {
      {50, 30.02, 30, false},  // 0.05 s floor
      {50, 30.06, 30, true},  {25, 30.04, 30, false},  // 1.5 frames are 0.06 s
      {25, 30.07, 30, true},  {0, 31.4, 30, false},    // rate taken as 1: 1.5 s
      {25, 15, 0, true},       // a screen without a length needs 30 s
      {25, 30, 0, false},
  };
  // The screen has the file's size and no rate, so only the length can cause a problem.
  for (const auto& c : cases) {
    auto f = checkBatchFile(video(1408, 136, c.fps, c.dur), {board("", 1408, 136, 0, c.len)});
    EXPECT_EQ(!f.Problems.empty(), c.problem) << c.fps << " " << c.dur << " " << c.len;
  }
  // With no board name, the message calls the screen by its size.
  auto f = checkBatchFile(video(1408, 136, 25, 15), {board("", 1408, 136)});
  EXPECT_EQ(f.Problems, (std::vector<std::string>{"It’s 15 s long; 1408 × 136 needs 30 s."}));
}

TEST(CheckBatchFile, NoMatchListsDistinctSizesInOrder) {
  // A and C share a size, which the message must list once, at its first place.
  std::vector<screens::Screen> list = {board("A", 13408, 80), board("B", 1408, 136), board("C", 13408, 80)};
  auto f = checkBatchFile(video(1920, 1080, 25, 30), list);
  EXPECT_TRUE(f.Screens.empty());
  EXPECT_EQ(f.Problems, (std::vector<std::string>{
                            "It’s 1920 × 1080, which isn’t one of this venue’s screens (13408 × 80, 1408 × 136)."}));
  // The empty screens list is still written, while error and scrolling are left out.
  EXPECT_EQ(core::json::dump(toJSON(f)).value(),
            R"({"path":"/clips/a.mp4","name":"a.mp4","w":1920,"h":1080,"fps":25,"duration":30,"screens":[],)"
            R"("problems":["It’s 1920 × 1080, which isn’t one of this venue’s screens (13408 × 80, 1408 × 136)."]})");
}

// The size pattern takes at most five digits for the width, so "123456x80" loses "23456x80" and
// keeps the 1. A size followed by more text is not at the end and stays.
TEST(BatchName, TrailingSizeRemovedInTheBatchFolder) {
  struct {
    std::string src, want;
  } cases[] = {
      {"/clips/Promo 13408x80.mp4", "/clips/Lumastrider batch/Promo.mp4"},
      {"/clips/Promo_7168X80.mov", "/clips/Lumastrider batch/Promo.mov"},
      {"/clips/Promo - 1408 × 136.mp4", "/clips/Lumastrider batch/Promo.mp4"},
      {"/clips/Promo.mp4", "/clips/Lumastrider batch/Promo.mp4"},
      {"/clips/1408x136.mp4", "/clips/Lumastrider batch/1408x136.mp4"},  // nothing left: the whole name
      {"/clips/Promo 123456x80.mp4", "/clips/Lumastrider batch/Promo 1.mp4"},
      {"/clips/Promo 13408x80 final.mp4", "/clips/Lumastrider batch/Promo 13408x80 final.mp4"},
      {"/clips/noext 20x20", "/clips/Lumastrider batch/noext"},
  };
  for (const auto& c : cases) EXPECT_EQ(batchName(c.src, "Lumastrider batch"), c.want) << c.src;
}

TEST(TrimPath, BlanksThenQuotes) {
  EXPECT_EQ(trimPath("  \"'/a b/c.mp4'\" \n"), "/a b/c.mp4");
  EXPECT_EQ(trimPath(" ' x ' "), " x ");
}

TEST(ForEachBounded, EveryIndexOnceAtMostWorkersAtATime) {
  std::atomic<int> running{0}, most{0};
  std::vector<std::atomic<int>> seen(23);
  forEachBounded(seen.size(), 4, [&](size_t i) {
    int now = ++running;
    // Raises the peak to now unless another thread has already set it as high; a failed exchange
    // reloads m, and the comparison runs again.
    for (int m = most; now > m && !most.compare_exchange_weak(m, now);) {}
    // Keeps each call busy long enough for the workers to overlap, which the lower bound of 2
    // below relies on.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++seen[i];
    --running;
  });
  for (auto& s : seen) EXPECT_EQ(s, 1);
  EXPECT_LE(most, 4);
  EXPECT_GE(most, 2);
  // With no indexes no thread starts, so the callback must not run.
  forEachBounded(0, 4, [](size_t) { FAIL(); });
}

}  // namespace
}  // namespace jobs
