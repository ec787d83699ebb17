/*
 * Exercises scene detection from the inside out. Hand-made per-frame values go straight to
 * pickSceneStarts, tiny frames with known sums check frameProfile, frameDetail and sceneMeter, and
 * synthetic sawtooth frames check when planScenesAt splits a plan by scene. The last test encodes
 * short clips with ffmpeg and runs the whole detection on them, so it depends on files in a
 * temporary directory and on the order of its cache calls.
 */
#include "media/scenes.h"

#include <gtest/gtest.h>

#include "media/test_util.h"

namespace media {
namespace {

// Per-frame values of n frames: plenty of detail, quiet changes.
sceneMeter meter(int n) {
  // The three vectors must have the same length, as each index stands for one frame. Unedited, the
  // values give no scene start, so a start found in a case comes from its edit.
  sceneMeter m;
  m.detail.assign(n, 20);
  m.spread.assign(n, 10);
  m.change.assign(n, 0.5);
  return m;
}

// A start is its frame index divided by the rate, so frame 50 at 10 frames a second is 5.0 s. The
// edits write to fixed frames up to 97 and need cases of 100 frames; the 20-frame case edits
// nothing.
TEST(PickSceneStarts, FadesAndCuts) {
  struct {
    const char* name;
    std::function<void(sceneMeter&)> edit;
    int n;
    double fps;
    std::vector<double> want;
  } cases[] = {
      {"steady picture", [](sceneMeter&) {}, 100, 10, {}},
      {"under a second", [](sceneMeter&) {}, 20, 25, {}},
      {"unknown rate", [](sceneMeter&) {}, 100, 0, {}},
      {"featureless", [](sceneMeter& m) { m.detail.assign(100, 3.9); }, 100, 10, {}},
      {"fade through black",
       [](sceneMeter& m) {
         // These go to frames 40 to 46. The least value, 0.2, is at frames 43 and 45, and the
         // expected 4.3 s shows that the first of equally dark frames is the start.
         double d[] = {2, 1, 0.5, 0.2, 0.6, 0.2, 2};
         std::copy(d, d + 7, m.detail.begin() + 40);
       },
       100,
       10,
       {4.3}},
      {"fade out at the end", [](sceneMeter& m) { std::fill(m.detail.begin() + 95, m.detail.end(), 1); }, 100, 10, {}},
      {"fade in at the start",
       [](sceneMeter& m) { std::fill(m.detail.begin(), m.detail.begin() + 5, 1); },
       100,
       10,
       {}},
      {"hard cut", [](sceneMeter& m) { m.change[50] = 40; }, 100, 10, {5.0}},
      {"change below the spread", [](sceneMeter& m) { m.change[50] = 9; }, 100, 10, {}},
      {"two cuts 0.3 s apart", [](sceneMeter& m) { m.change[50] = m.change[53] = 40; }, 100, 10, {5.0}},
      {"cut 0.3 s before the end", [](sceneMeter& m) { m.change[97] = 40; }, 100, 10, {}},
      {"cut 0.3 s after the start", [](sceneMeter& m) { m.change[3] = 40; }, 100, 10, {}},
  };
  for (auto& c : cases) {
    // Each case edits its own fresh meter, so no change leaks into the next one.
    sceneMeter m = meter(c.n);
    c.edit(m);
    EXPECT_EQ(pickSceneStarts(m, c.fps), c.want) << c.name;
  }
}

TEST(SceneMeter, MeasuresEachFrame) {
  // 4 × 2 frames: columns of luma 0/255, 10/10, 20/30, 50/50.
  auto grey = [](std::vector<int> top, std::vector<int> bottom) {
    // Writing each value to all three channels makes a pixel's luma equal that value, so the
    // expected results can be worked out by hand.
    std::vector<uint8_t> f;
    for (auto* row : {&top, &bottom})
      for (int v : *row) f.insert(f.end(), 3, static_cast<uint8_t>(v));
    return f;
  };
  std::vector<uint8_t> a = grey({0, 10, 20, 50}, {255, 10, 30, 50});
  std::vector<float> prof = frameProfile(a.data(), 4, 2);
  ASSERT_EQ(prof.size(), 4u);
  EXPECT_NEAR(prof[0], 127.5f, 0.001f);
  EXPECT_NEAR(prof[2], 25.f, 0.001f);
  // Step 1 averages the ranges of all four columns, 265 / 4 = 66.25; step 2 takes columns 0 and 2
  // only, 265 / 2 = 132.5.
  EXPECT_NEAR(frameDetail(a.data(), 4, 2, 1), (255 + 0 + 10 + 0) / 4.0, 0.001);
  EXPECT_NEAR(frameDetail(a.data(), 4, 2, 2), (255 + 10) / 2.0, 0.001);

  sceneMeter m;
  m.add(a.data(), 4, 2);
  // Only the last column differs from the first frame: its mean goes from 50 to 70, and 20 spread
  // over four columns is a change of 5. The first frame has nothing before it, so its change is 0.
  std::vector<uint8_t> b = grey({0, 10, 20, 50}, {255, 10, 30, 90});
  m.add(b.data(), 4, 2);
  EXPECT_EQ(m.change[0], 0);
  EXPECT_NEAR(m.change[1], 20 / 4.0, 0.001);
  // The column means 127.5, 10, 25 and 50 average 53.125, and the spread is their mean absolute
  // distance from it, 37.1875.
  EXPECT_NEAR(m.spread[0], (127.5 - 53.125 + 53.125 - 10 + 53.125 - 25 + 53.125 - 50) / 4, 0.001);
}

// Frames of a sawtooth repeating every `period` columns, 900 × 20.
std::vector<Frame> saw(int period, int count) {
  Frame f(900 * 20 * 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 900; ++x) {
      // The ramp adds at most 149 and odd rows add 20, so the peak of 209 fits in a byte. The row
      // difference also gives every column an activity of 20, too much for the planner to call it
      // plain, so no columns can be spread into gaps.
      uint8_t v = static_cast<uint8_t>(40 + (x % period) * 150 / period + (y % 2) * 20);
      std::fill_n(&f[(y * 900 + x) * 3], 3, v);
    }
  return std::vector<Frame>(count, f);
}

std::vector<Frame> join(std::vector<Frame> a, const std::vector<Frame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PlanScenesAt, PlansScenesThatRepeatDifferently) {
  // Analysis frames come four a second, so the eight frames of the first sawtooth last exactly
  // until the start at 2.0 s.
  auto frames = join(saw(300, 8), saw(310, 8));
  // Going from 900 to 1500 columns takes two more repeats of 300 exactly. Two repeats of 310 give
  // 1520, 20 too many, which the planner resizes away.
  auto plan = planScenesAt({2.0}, frames, 900, 20, 1500);
  ASSERT_TRUE(plan) << plan.error().message;
  ASSERT_EQ(plan->scenes.size(), 2u);
  EXPECT_EQ(plan->scenes[0].From, 0);
  EXPECT_EQ(plan->scenes[1].From, 2.0);
  EXPECT_EQ(plan->scenes[0].plan->Period, 300);
  EXPECT_EQ(plan->scenes[1].plan->Period, 310);
  // The outer plan takes its period from the first scene but has no column map; the maps are in
  // the scenes' own plans.
  EXPECT_EQ(plan->Period, 300);
  EXPECT_EQ(plan->SrcW, 900);
  EXPECT_EQ(plan->OutW, 1500);
  EXPECT_TRUE(plan->m0.empty());
  EXPECT_EQ(plan->Describe(), "Smart extend in 2 scenes, each kept at its own repeat (every 300px, 310px)");
}

TEST(PlanScenesAt, JoinsOrKeepsTheWholePlan) {
  // Plans all frames as one and dereferences the result unchecked, so each case's full sample must
  // be plannable.
  auto whole = [](std::vector<Frame> f) { return *planSmartFrames(f, 900, 20, 1500); };
  struct {
    const char* name;
    std::vector<Frame> frames;
    std::vector<double> starts;
  } cases[] = {
      {"periods within the tolerance", join(saw(300, 8), saw(305, 8)), {2.0}},
      {"start beyond the analysed frames", join(saw(300, 8), saw(310, 8)), {40.0}},
      {"second scene flat", join(saw(300, 8), std::vector<Frame>(8, Frame(900 * 20 * 3, 90))), {2.0}},
  };
  // An empty scene list together with the same column map as the whole sample's plan shows that
  // the split was dropped. The 16 frames cover 4 s, so a start at 40 s has no frames after it, and
  // a flat scene has no repeat to plan by.
  for (auto& c : cases) {
    auto plan = planScenesAt(c.starts, c.frames, 900, 20, 1500);
    ASSERT_TRUE(plan) << c.name << ": " << plan.error().message;
    EXPECT_TRUE(plan->scenes.empty()) << c.name;
    EXPECT_EQ(plan->m0, whole(c.frames).m0) << c.name;
  }

  // When the whole sample can't be planned either, the failing scene is named.
  std::vector<Frame> noise(36, Frame(900 * 20 * 3));
  // A fixed seed gives the same noise on every run; the unsigned arithmetic wraps by definition.
  // Filling 36 of the 40 frames with it drowns the repeat of the first four in the whole sample
  // too.
  uint32_t seed = 1;
  for (Frame& f : noise)
    for (uint8_t& v : f) v = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
  auto plan = planScenesAt({1.0}, join(saw(300, 4), noise), 900, 20, 1500);
  ASSERT_FALSE(plan);
  EXPECT_EQ(
      plan.error().message,
      "this video's artwork doesn't repeat across its width, so it can't be extended smartly (in the part from 1.0 s)");
}

TEST(SceneStarts, FindsCutsAndFadesInClips) {
  testing::TempDir dir;
  std::string cut = dir / "cut.mp4", fade = dir / "fade.mp4";
  ASSERT_TRUE(testing::ffmpeg({"-filter_complex",
                               "testsrc=size=320x60:rate=25:duration=2[a];smptebars=size=320x60:rate=25:duration=2[b];"
                               "[a][b]concat=n=2",
                               "-pix_fmt", "yuv420p", cut}));
  ASSERT_TRUE(testing::ffmpeg({"-filter_complex",
                               "testsrc=size=320x60:rate=25:duration=2.5,fade=out:st=1.5:d=0.8[a];"
                               "testsrc=size=320x60:rate=25:duration=2.5,fade=in:st=0:d=0.8[b];[a][b]concat=n=2",
                               "-pix_fmt", "yuv420p", fade}));
  // The first clip lasts 2 s at 25 frames a second, so the new picture begins at frame 50, which
  // is exactly 2.0 s.
  VideoInfo v{.Path = cut, .FPS = 25};
  EXPECT_EQ(findSceneStarts("ffmpeg", v), std::vector<double>{2.0});
  v.Path = fade;
  std::vector<double> starts = findSceneStarts("ffmpeg", v);
  ASSERT_EQ(starts.size(), 1u);
  // The bounds are frames 57 and 63 at 25 frames a second, so any frame of the black stretch may
  // be picked.
  EXPECT_GE(starts[0], 2.28);  // black from 2.3 s to 2.5 s
  EXPECT_LE(starts[0], 2.52);

  // Nothing without a rate or an ffmpeg; the second ask is answered from the cache.
  EXPECT_TRUE(findSceneStarts("ffmpeg", {.Path = cut}).empty());
  EXPECT_TRUE(findSceneStarts(dir / "no-ffmpeg", {.Path = cut, .FPS = 25}).empty());
  v.Path = cut;
  // This call must come first, as it fills the cache. The next one names an ffmpeg that doesn't
  // exist, which would give no starts if it were run, so its 2.0 can only be the stored answer.
  EXPECT_EQ(sceneStarts("ffmpeg", v), std::vector<double>{2.0});
  EXPECT_EQ(sceneStarts(dir / "no-ffmpeg", v), std::vector<double>{2.0});
}

}  // namespace
}  // namespace media
