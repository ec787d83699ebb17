/*
 * Checks planning from a source file through the cache to the plans for screens with zones, using
 * real ffmpeg runs on a generated clip that repeats every 200 px. Two things tell a cached answer
 * from a new one: the log lines, which newLines hands out once each, and an app whose ffmpeg
 * doesn't exist, which can succeed only from the cache. The plan cache and the log are shared by
 * the whole process, so the tests must not assume that either starts empty.
 */
#include "media/smart_plan.h"

#include <fstream>

#include <gtest/gtest.h>

#include "app/diag.h"
#include "media/test_util.h"

namespace media {
namespace {

// A 3 s source of three side-by-side copies of one 200 × 60 picture.
std::string threeCopies(const testing::TempDir& dir) {
  std::string path = dir / "copies.mp4";
  EXPECT_TRUE(
      testing::ffmpeg({"-filter_complex", "testsrc=size=200x60:rate=25:duration=3,split=3[a][b][c];[a][b][c]hstack=3",
                       "-pix_fmt", "yuv444p", "-crf", "0", path}));
  return path;
}

TEST(PlanSmart, FindsTheRepeatOfADecodedSource) {
  testing::TempDir dir;
  auto v = Probe("ffmpeg", threeCopies(dir));
  ASSERT_TRUE(v) << v.error().message;
  auto plan = PlanSmart("ffmpeg", *v, {1000, 60});
  ASSERT_TRUE(plan) << plan.error().message;
  EXPECT_EQ(plan->SrcW, 600);
  EXPECT_EQ(plan->H, 60);
  EXPECT_EQ(plan->OutW, 1000);
  EXPECT_EQ(plan->Period, 200);
  // The 400 px that 1000 has over 600 are two repeats of 200.
  EXPECT_EQ(plan->Copies, 2);
  EXPECT_EQ(plan->m0.size(), 1000u);
}

TEST(PlanSmart, Failures) {
  testing::TempDir dir;
  std::string text = dir / "notes.mp4";
  // The unnamed stream closes at the end of this statement, so the text is on disk before ffmpeg
  // opens it.
  std::ofstream(text) << "not a video";
  VideoInfo notVideo{.Path = text, .Width = 600, .Height = 60, .FPS = 25};
  auto plan = PlanSmart("ffmpeg", notVideo, {1000, 60});
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().message, "couldn't read the video");

  plan = PlanSmart(dir / "no-ffmpeg", notVideo, {1000, 60});
  ASSERT_FALSE(plan);
  EXPECT_NE(plan.error().message.find("no-ffmpeg"), std::string::npos) << plan.error().message;

  // 120 frames of 99999 × 2000 would not fit in memory: refused before any decode.
  VideoInfo huge{.Path = text, .Width = 99999, .Height = 10, .FPS = 25};
  // The ffmpeg path doesn't exist, so an attempt to decode would give a different error. The
  // output's 13408 × 200 pixels are far below the limit; it is the source at 200 rows that is too
  // wide.
  plan = PlanSmart(dir / "no-ffmpeg", huge, {13408, 200});
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().message, "this video is too large to extend smartly at 13408 × 200");
}

// Returns the log lines written since the last call.
std::vector<app::logLine> newLines() {
  // The first call sets the position to the log's end and so returns nothing; the cache test calls
  // once before its own work to drop what came earlier.
  static int64_t last = app::theLog().since(0).second;
  auto [lines, now] = app::theLog().since(last);
  last = now;
  return lines;
}

TEST(SmartPlanCache, PlansOncePerFileAndSize) {
  testing::TempDir dir;
  auto v = Probe("ffmpeg", threeCopies(dir));
  ASSERT_TRUE(v);
  app::app real("ffmpeg", "ffmpeg", ""), broken(dir / "no-ffmpeg", dir / "no-ffmpeg", "");
  newLines();

  auto first = smartPlan(real, *v, {1000, 60});
  ASSERT_TRUE(first) << first.error().message;
  auto lines = newLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Kind, "step");
  EXPECT_EQ(lines[0].Text, "Analysing the design for smart extend to 1000 × 60…");
  EXPECT_EQ(lines[1].Kind, "info");
  EXPECT_EQ(lines[1].Text, "1000 × 60: Smart extend: artwork repeats every 200px, 2 more repeats added in the middle");

  // The second ask needs no ffmpeg and logs nothing.
  auto second = smartPlan(broken, *v, {1000, 60});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->get(), first->get());
  EXPECT_TRUE(newLines().empty());

  // Failures are cached as well.
  VideoInfo text{.Path = dir / "missing.mp4", .Width = 600, .Height = 60};
  auto failed = smartPlan(real, text, {1000, 60});
  ASSERT_FALSE(failed);
  lines = newLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Kind, "warn");
  EXPECT_EQ(lines[1].Text, "Smart extend to 1000 × 60 isn't possible: couldn't read the video");
  // Planning anew with this app would name the missing ffmpeg, so the old message shows that the
  // stored failure was returned.
  auto again = smartPlan(broken, text, {1000, 60});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, "couldn't read the video");
  EXPECT_TRUE(newLines().empty());
}

TEST(SmartPlanCache, EmptiesItselfPastFortyEntries) {
  auto& cache = smartPlanCache();
  // Goes by the cache's size because earlier tests may have left entries. The running mod makes
  // each filler key a new one, as a repeated key would not add an entry.
  for (int64_t i = 0; cache.size() != 41; ++i) cache.store({"filler", i, 0, {1, 1}}, {});
  app::app broken("/nonexistent/ffmpeg", "", "");
  (void)smartPlan(broken, {.Path = "/nonexistent/clip.mp4", .Width = 600, .Height = 60}, {1000, 60});
  // Meeting 41 entries, the call empties the cache and then stores its own failure, the one entry
  // left.
  EXPECT_EQ(cache.size(), 1u);
}

TEST(SmartPlanFor, SectionsBetweenBlackoutZones) {
  testing::TempDir dir;
  auto v = Probe("ffmpeg", threeCopies(dir));
  ASSERT_TRUE(v);
  app::app a("ffmpeg", "ffmpeg", "");
  screens::Options o;
  o.Gaps = {{800, 850, ""}, {1850, 1900, ""}};  // sections 0+800, 850+1000, 1900+600

  auto plan = smartPlanFor(a, *v, {2500, 60}, o);
  ASSERT_TRUE(plan) << plan.error().message;
  const SmartPlan& p = **plan;
  EXPECT_EQ(p.OutW, 2500);
  EXPECT_EQ(p.H, 60);
  EXPECT_EQ(p.SrcW, 600);
  EXPECT_EQ(p.Period, 200);
  ASSERT_EQ(p.parts.size(), 3u);
  int widths[] = {800, 1000, 600}, xs[] = {0, 850, 1900};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p.parts[i].plan->OutW, widths[i]);
    ASSERT_EQ(p.parts[i].segs.size(), 1u);
    EXPECT_EQ(p.parts[i].segs[0].from, 0);
    EXPECT_EQ(p.parts[i].segs[0].to, xs[i]);
    EXPECT_EQ(p.parts[i].segs[0].w, widths[i]);
  }
  EXPECT_EQ(
      p.Describe(),
      "Smart extend in each of 3 sections between the blackout zones. First section: artwork repeats every 200px, 1 "
      "more repeat added in the middle");

  o.Content = "scrolling";
  plan = smartPlanFor(a, *v, {2500, 60}, o);
  ASSERT_TRUE(plan) << plan.error().message;
  ASSERT_EQ((*plan)->parts.size(), 1u);
  const smartPart& carried = (*plan)->parts[0];
  // 2500 less two zones of 50 px leaves 2400, planned as one strip. The segments cut it at 800 and
  // at 800 + 1000 = 1800, and the piece from 1800 is put at 1900, behind the second zone.
  EXPECT_EQ(carried.plan->OutW, 2400);
  ASSERT_EQ(carried.segs.size(), 3u);
  EXPECT_EQ(carried.segs[1].from, 800);
  EXPECT_EQ(carried.segs[2].from, 1800);
  EXPECT_EQ(carried.segs[2].to, 1900);
  EXPECT_NE((*plan)->Describe().find(", carried across the blackout zones"), std::string::npos);

  o.Content = "static";
  // Section 2 is 100 px wider than the source, which is only half a repeat.
  o.Gaps = {{800, 850, ""}, {1550, 1600, ""}};  // sections 0+800, 850+700, 1600+900
  plan = smartPlanFor(a, *v, {2500, 60}, o);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error().message, "section 2 (700 px): the artwork doesn't divide well into this width");

  // Without zones the cached plan itself is the answer.
  auto whole = smartPlanFor(a, *v, {1000, 60}, {});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->get(), smartPlan(a, *v, {1000, 60})->get());
}

}  // namespace
}  // namespace media
