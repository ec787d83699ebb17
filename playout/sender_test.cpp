#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/proc.h"
#include "playout/sender_fakes.h"

namespace playout {
namespace {

using namespace std::chrono_literals;
using testing::senderFixture;
using testing::tags;

// Runs the sender into a fake output until n frames went out and returns them.
std::vector<testing::sent> runFrames(senderFixture& f, std::shared_ptr<testing::fakeSink> sink, size_t n) {
  sink->clock = &f.clock;
  f.c.frames().setSink("ndi", sink, "LED");
  EXPECT_TRUE(sink->waitFor(n));
  f.c.frames().setSink("ndi", nullptr);
  return sink->first(n);
}

std::vector<int64_t> gaps(const std::vector<testing::sent>& fs) {
  std::vector<int64_t> g;
  for (size_t i = 1; i < fs.size(); ++i) g.push_back(fs[i].t - fs[i - 1].t);
  return g;
}

TEST(SenderClock, SendsOnePeriodApart) {
  for (double fps : {50.0, 59.94}) {
    senderFixture f;
    testing::edit(f.c, [&](liveState&, PlayShow& show) { show.Output.FPS = fps; });
    auto fs = runFrames(f, std::make_shared<testing::fakeSink>(), 20);
    const int64_t period = fps == 50 ? 20'000'000 : 16'683'350;
    for (size_t i = 0; i < fs.size(); ++i) EXPECT_EQ(fs[i].t - fs[0].t, int64_t(i) * period) << fps << " " << i;
  }
}

TEST(SenderClock, CatchesUpWithinTwoPeriodsAndReschedulesPastThat) {
  const int64_t P = 20'000'000;
  struct tc {
    int64_t stall;  // how long frame 5's send takes
    std::vector<int64_t> want;  // gaps from frame 5 on
  };
  tc cases[] = {
      // 1.5 periods behind the next deadline: the next frame at once, then on schedule.
      {5 * P / 2, {5 * P / 2, 0, P / 2, P}},
      // 2.5 periods behind: a new schedule from now, no burst.
      {7 * P / 2, {7 * P / 2, P, P, P}},
  };
  for (const auto& t : cases) {
    senderFixture f;
    auto sink = std::make_shared<testing::fakeSink>();
    sink->at[5] = [&] { f.clock.advance(std::chrono::nanoseconds(t.stall)); };
    auto fs = runFrames(f, sink, 10);
    auto g = gaps(fs);
    EXPECT_EQ(std::vector<int64_t>(g.begin() + 5, g.begin() + 9), t.want) << t.stall;
  }
}

TEST(SenderClock, LateFrameRepeatedAndMarkedForSixtySeconds) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 1000, .lateAt = 4});
  auto sink = std::make_shared<testing::fakeSink>();
  sink->clock = &f.clock;
  sink->pauseAt(10);
  f.c.frames().setSink("ndi", sink, "LED");
  ASSERT_TRUE(sink->waitFor(11));
  auto fs = sink->first(10);
  std::vector<int> numbers;
  for (auto& s : fs) numbers.push_back(s.number);
  // Frame 0 goes on air at the first tick; frame 3 is shown twice while 4 is late.
  EXPECT_THAT(std::vector<int>(numbers.begin(), numbers.begin() + 7), ::testing::ElementsAre(0, 1, 2, 3, 3, 4, 5));
  sendInfo running = f.c.frames().info();
  EXPECT_EQ(running.Late, 1);
  sink->release();
  f.c.frames().setSink("ndi", nullptr);
  auto idle = f.c.frames().info();
  EXPECT_EQ(idle.Late, 1);  // marks of a run that ended still count
  EXPECT_EQ(idle.FPS, 0);
  EXPECT_EQ(idle.Decoders, 0);
  f.clock.advance(61s);
  EXPECT_EQ(f.c.frames().info().Late, 0);
}

TEST(SenderClock, FiguresOnceASecond) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 1000});
  f.clip("b", false, {.tag = 2, .frames = 1000});
  auto sink = std::make_shared<testing::fakeSink>();
  sink->receivers = 3;
  sink->clock = &f.clock;
  sink->pauseAt(120);
  f.c.frames().setSink("ndi", sink, "LED");
  ASSERT_TRUE(sink->waitFor(121));
  core::json::Value s = toJSON(f.c.frames().info());
  sink->release();
  EXPECT_DOUBLE_EQ(s["fps"].get<double>(), 50);
  EXPECT_EQ(s["decoders"], 2);  // on air and the next item
  EXPECT_EQ(s["ndi"]["on"], true);
  EXPECT_EQ(s["ndi"]["name"], "LED");
  EXPECT_EQ(s["ndi"]["watching"], 3);
  EXPECT_EQ(s["syphon"]["on"], false);
  EXPECT_EQ(s["syphonOK"], false);
  EXPECT_EQ(s["ndiWhy"], "The NDI Runtime isn't installed on this computer");
  EXPECT_TRUE(s.contains("ndiURL"));
}

TEST(SenderFade, WeightStepsWithWholeMilliseconds) {
  senderFixture f;
  testing::edit(f.c, [](liveState&, PlayShow& show) { show.Output.Fade = 2; });
  f.clip("a", false, {.tag = 200, .frames = 1000});
  auto fs = runFrames(f, std::make_shared<testing::fakeSink>(), 60);
  // A fade in from black: tick n is n × 20 ms into it, weight ⌊256 × ms ÷ 2000⌋.
  for (int n : {0, 1, 7, 50}) {
    const int weight = 256 * n * 20 / 2000;
    EXPECT_EQ(fs[n].b0, (0 * (256 - weight) + 200 * weight) >> 8) << n;
  }
  EXPECT_EQ(256 * 50 * 20 / 2000, 128);
}

TEST(SenderReal, PlaysAPreparedClipIntoAnOutput) {
  testing::userDirs dirs;
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'b')};
  controller c{application};
  auto& snd = c.frames();
  const std::string key = "0123456789abcdef01234567";
  std::filesystem::create_directories(dirs.cacheDir());
  auto made = core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=320x180:r=50:d=1",
                                "-c:v", "libx264", "-pix_fmt", "yuv420p", (dirs.cacheDir() / (key + ".mp4")).string()}},
                              {.onStderr = [](std::string_view) {}});
  ASSERT_TRUE(made && made->ok());
  testing::edit(c, [&](liveState& s, PlayShow& show) {
    show.Output = {.W = 320, .H = 180, .FPS = 50};
    show.Loop = {PlayClip{.ID = "a", .Name = "Red"}};
    s.prep["a"] = {.Key = key, .Status = "ready", .Progress = 1, .Duration = 1};
  });
  auto sink = std::make_shared<testing::fakeSink>();
  snd.setSink("ndi", sink, "LED");
  ASSERT_TRUE(sink->waitFor(75));  // 1.5 s: the clip and its repeat
  snd.setSink("ndi", nullptr);
  auto fs = sink->first(75);
  // Black until ffmpeg's first frame, then red throughout, the repeat without a gap.
  std::string seen;
  for (const auto& f : fs) {
    EXPECT_EQ(f.w, 320);
    EXPECT_EQ(f.h, 180);
    const bool red = f.px[0] < 8 && f.px[1] < 8 && f.px[2] > 245 && f.px[3] == 255;
    seen += red ? 'R' : f.px == std::array<uint8_t, 4>{} ? '.' : '?';
  }
  EXPECT_THAT(seen, ::testing::MatchesRegex("\\.{1,30}R+"));
  EXPECT_EQ(snd.current().Kind, "black");
}

}  // namespace
}  // namespace playout
