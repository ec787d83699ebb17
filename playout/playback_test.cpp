/*
 * Runs the sender against fake clips, a fake clock and a fake output, and checks the frames and
 * log lines that come out. The playback tests fill a fixture with clips and call play(), which
 * attaches an output, lets hooks press commands between frames, detaches the output and gives back
 * frames and log. Frames are compared as a string of tag letters, or by frame number where a
 * restart of the same clip has to show. The SenderSink tests attach outputs themselves, because
 * they check replacing, stopping and running while the playout lock is held.
 */
#include <algorithm>
#include <functional>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "playout/sender_fakes.h"

namespace playout {
namespace {

using namespace std::chrono_literals;
using testing::clipSpec;
using testing::senderFixture;
using testing::tags;

size_t countLines(const std::vector<std::string>& lines, std::string_view part) {
  return std::ranges::count_if(lines, [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

struct run {
  std::vector<testing::sent> frames;
  std::vector<std::string> log;
};

// Plays into a fake output until n frames went out; hooks run on the clock thread
// after the frame of their index.
run play(senderFixture& f, size_t n, std::map<size_t, std::function<void()>> hooks = {}) {
  auto sink = std::make_shared<testing::fakeSink>();
  sink->clock = &f.clock;
  sink->at = std::move(hooks);
  // The pause is set before the output is attached, since the clock may run as soon as setSink is
  // called.
  sink->pauseAt(n);
  // Taken after the test's setup and before the sender starts, so the log holds the blackout or
  // first clip at the start but nothing from the setup.
  const int64_t mark = testing::logMark();
  f.c.frames().setSink("ndi", sink, "LED");
  // One frame more than asked for: with n = 6 the wait is for seven frames and first(6) drops the
  // last, so a hook on frame 5 has run too.
  EXPECT_TRUE(sink->waitFor(n + 1));
  // The output is let go before it is detached, so that the sender can run to its end within the
  // next call.
  sink->release();
  f.c.frames().setSink("ndi", nullptr);  // and the sender's last reports and log lines are in
  return {sink->first(n), testing::logSince(mark)};
}

// Changes the show's output size.
void resize(senderFixture& f) {
  testing::edit(f.c, [](liveState&, PlayShow& show) { show.Output.W = 16; });
}

// In the wanted strings one character stands for one frame: tag 1 is A, 2 is B, 3 is C, 24 is X,
// and a dot is black. A hook on frame 1 acts from frame 2 on, which is why the cue cases begin
// with two A's.
TEST(SenderPlayback, Table) {
  struct tc {
    std::string name;
    std::function<void(senderFixture&)> setup;
    // Built from the case's own fixture, because the hooks keep a reference to it; they must not
    // outlive it.
    std::function<std::map<size_t, std::function<void()>>(senderFixture&)> hooks;
    size_t n;
    std::string want;
  };
  auto none = [](senderFixture&) { return std::map<size_t, std::function<void()>>{}; };
  // Three clips of three frames make a loop of nine, so a run of twelve frames shows the wrap back
  // to a.
  auto abc = [](senderFixture& f) {
    f.clip("a", false, {.tag = 1, .frames = 3});
    f.clip("b", false, {.tag = 2, .frames = 3});
    f.clip("c", false, {.tag = 3, .frames = 3});
  };
  tc cases[] = {
      {"the loop item after item, gapless", abc, none, 12, "AAABBBCCCAAA"},
      {"a cue pressed before the start gives the loop from the playout's loopAt",
       [&](senderFixture& f) {
         abc(f);
         f.clip("x", true, {.tag = 24, .frames = 3});
         f.go(R"({"kind":"cue","id":"x"})");
         // Index 1 is b, so six frames give b and then c. The cue pressed earlier leaves no frame.
         testing::edit(f.c, [](liveState& s, PlayShow&) { s.loopAt = 1; });
       },
       none, 6, "BBBCCC"},
      {"a once cue returns to the item after the last loop item on air",
       [&](senderFixture& f) {
         abc(f);
         f.clip("x", true, {.tag = 24, .frames = 2});
       },
       [](senderFixture& f) {
         // The cue cuts a after two of its three frames. When x ends, the loop goes on with b and
         // doesn't make up a's missing frame.
         return std::map<size_t, std::function<void()>>{{1, [&] { f.go(R"({"kind":"cue","id":"x"})"); }}};
       },
       9, "AAXXBBBCC"},
      {"a hold cue repeats until the next command",
       [&](senderFixture& f) {
         abc(f);
         f.clip("x", true, {.tag = 24, .frames = 2}, true, "hold");
       },
       [](senderFixture& f) {
         // The two-frame clip fills frames 2 to 6, two and a half passes, until "next" after frame
         // 6 brings b in at frame 7.
         return std::map<size_t, std::function<void()>>{{1, [&] { f.go(R"({"kind":"cue","id":"x"})"); }},
                                                        {6, [&] { f.go(R"({"kind":"next"})"); }}};
       },
       10, "AAXXXXXBBB"},
      {"a cue for a clip that isn't prepared changes nothing",
       [&](senderFixture& f) {
         abc(f);
         f.clip("x", true, {.tag = 24, .frames = 2}, false);
       },
       [](senderFixture& f) {
         return std::map<size_t, std::function<void()>>{
             {1, [&] {
                // Written straight into the state instead of going through go, so that the sender
                // itself meets a cue whose clip isn't ready.
                testing::edit(f.c, [](liveState& s, PlayShow&) { s.cmd = {.Seq = 5, .Kind = "cue", .ID = "x"}; });
              }}};
       },
       6, "AAABBB"},
      {"loop items that aren't ready are skipped",
       [](senderFixture& f) {
         f.clip("a", false, {.tag = 1, .frames = 2});
         f.clip("b", false, {.tag = 2, .frames = 2}, false);
         f.clip("c", false, {.tag = 3, .frames = 2});
       },
       none, 8, "AACCAACC"},
      {"the first loop item to become ready starts without a command",
       [](senderFixture& f) { f.clip("a", false, {.tag = 1, .frames = 100}, false); },
       [](senderFixture& f) {
         return std::map<size_t, std::function<void()>>{
             {3, [&] {
                // Ready after frame 3, so frames 0 to 3 are black and frame 4 is the first of a.
                testing::edit(f.c, [](liveState& s, PlayShow&) { s.prep["a"] = {.Key = "a", .Status = "ready"}; });
              }}};
       },
       6, "....AA"},
      {"a clip taken out of the show gives way to the loop",
       [](senderFixture& f) {
         f.clip("a", false, {.tag = 1, .frames = 100});
         f.clip("b", false, {.tag = 2, .frames = 100});
       },
       [](senderFixture& f) {
         // Erases a while it has 97 frames left; b takes over at the very next frame.
         return std::map<size_t, std::function<void()>>{
             {2, [&] { testing::edit(f.c, [](liveState&, PlayShow& show) { show.Loop.erase(show.Loop.begin()); }); }}};
       },
       6, "AAABBB"},
      {"a size change during a cue restarts the loop at loopAt",
       [&](senderFixture& f) {
         abc(f);
         f.clip("x", true, {.tag = 24, .frames = 2}, true, "hold");
       },
       [](senderFixture& f) {
         // A hold cue would go on for ever by itself, so the B's from frame 4 come from the size
         // change: the cue isn't taken up again, and loopAt already points past a.
         return std::map<size_t, std::function<void()>>{{1, [&] { f.go(R"({"kind":"cue","id":"x"})"); }},
                                                        {3, [&] { resize(f); }}};
       },
       7, "AAXXBBB"},
      {"a size change in black stays black", abc,
       [](senderFixture& f) {
         // Black was asked for by a command, so the restart after the size change must not bring
         // the loop back.
         return std::map<size_t, std::function<void()>>{{1, [&] { f.go(R"({"kind":"black"})"); }},
                                                        {3, [&] { resize(f); }}};
       },
       6, "AA...."},
  };
  for (const auto& t : cases) {
    // A new fixture for each case keeps state, decoders and commands from leaking into the next
    // one.
    senderFixture f;
    t.setup(f);
    auto r = play(f, t.n, t.hooks(f));
    EXPECT_EQ(tags(r.frames), t.want) << t.name;
    EXPECT_EQ(f.open(), 0u) << t.name << ": every decoder closed when the clock stopped";
  }
}

// Frame numbers going 0, 1, 2, 0 show that no frame is repeated or lost at the seam. The tenth
// frame, which play() also waits for, belongs to a fourth pass, hence at least four decoder
// starts.
TEST(SenderPlayback, OneItemLoopRepeatsWithASecondDecoder) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 3});
  auto r = play(f, 9);
  std::vector<int> numbers;
  for (auto& s : r.frames) numbers.push_back(s.number);
  EXPECT_THAT(numbers, ::testing::ElementsAre(0, 1, 2, 0, 1, 2, 0, 1, 2));
  EXPECT_GE(f.started("a"), 4u);
}

// The tags can't tell the first run of x from the second, so the frame numbers do: x goes 0, 1 and
// then 0, 1, 2. Both cut runs lasted two ticks of 20 ms, 0.04 s, which the log rounds to 0.0 s.
TEST(SenderPlayback, OnceCuePressedTwiceStartsAgainAsCut) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 100});
  f.clip("x", true, {.tag = 24, .frames = 100});
  auto r =
      play(f, 7, {{1, [&] { f.go(R"({"kind":"cue","id":"x"})"); }}, {3, [&] { f.go(R"({"kind":"cue","id":"x"})"); }}});
  std::vector<int> numbers;
  for (auto& s : r.frames) numbers.push_back(s.number);
  EXPECT_EQ(tags(r.frames), "AAXXXXX");
  EXPECT_THAT(numbers, ::testing::ElementsAre(0, 1, 0, 1, 0, 1, 2));
  EXPECT_EQ(countLines(r.log, "played Clip x for 0.0 s, cut short"), 1u);
  EXPECT_EQ(countLines(r.log, "played Clip a for 0.0 s, cut short"), 1u);
}

TEST(SenderPlayback, EmptyLoopOnceCueEndsOnceThenBlack) {
  senderFixture f;
  f.clip("x", true, {.tag = 24, .frames = 2});
  auto r = play(f, 8, {{1, [&] { f.go(R"({"kind":"cue","id":"x"})"); }}});
  EXPECT_EQ(tags(r.frames), "..XX....");
  EXPECT_EQ(countLines(r.log, "played Clip x"), 1u);
  // A once cue that reaches its own end counts as played in full, also when black follows it.
  EXPECT_EQ(countLines(r.log, "cut short"), 0u);
  EXPECT_EQ(countLines(r.log, "Playout: blackout"), 2u);  // at the start and after the cue
  EXPECT_EQ(testing::peek(f.c).now.Kind, "black");
}

// With the screen open the sender still sends the same frames but neither writes what is on air
// into the state nor logs plays. Both runs therefore expect AABB and differ in the state and the
// log.
TEST(SenderPlayback, ReportsWhatIsOnAirUnlessTheScreenIsOpen) {
  for (bool screen : {false, true}) {
    senderFixture f;
    f.clip("a", false, {.tag = 1, .frames = 2});
    f.clip("b", false, {.tag = 2, .frames = 100});
    if (screen) testing::edit(f.c, [](liveState& s, PlayShow&) { s.out = {.Open = true, .Native = true}; });
    auto r = play(f, 4);
    EXPECT_EQ(tags(r.frames), "AABB");
    const liveState s = testing::peek(f.c);
    if (screen) {
      EXPECT_EQ(s.now.Kind, "black");
      EXPECT_EQ(countLines(r.log, "played"), 0u);
    } else {
      EXPECT_EQ(s.now.Kind, "loop");  // the send route copies the stopped sender's black
      EXPECT_EQ(s.now.ID, "b");
      EXPECT_EQ(countLines(r.log, "played Clip a for 0.0 s"), 1u);
      EXPECT_EQ(countLines(r.log, "on air: Clip b"), 1u);
      EXPECT_EQ(s.loopAt, 0);  // after b, wrapping
    }
  }
}

TEST(SenderPlayback, FadeToBlackBlendsTheLastFrameTowardsZero) {
  senderFixture f;
  testing::edit(f.c, [](liveState&, PlayShow& show) { show.Output.Fade = 0.1; });  // five ticks
  // The tag is also the picture's b0 value, so an unfaded frame reads 200 and each of the five
  // fade steps is worth 40.
  f.clip("a", false, {.tag = 200, .frames = 100});
  auto r = play(f, 18, {{10, [&] { f.go(R"({"kind":"black"})"); }}});
  std::vector<int> b0;
  for (auto& s : r.frames) b0.push_back(s.b0);
  // In from black over ticks 0–4, out to black from tick 11 at 0, 20, 40, 60, 80 ms.
  EXPECT_THAT(b0,
              ::testing::ElementsAre(0, 39, 79, 119, 159, 200, 200, 200, 200, 200, 200, 200, 160, 120, 80, 40, 0, 0));
}

// b is next in the loop but never gives a frame. The sender has to keep a's last picture, try b
// again at a slow pace and not fill the log with the same warning.
TEST(SenderPlayback, BrokenNextItemIsRetriedOnceASecondAndLoggedOnce) {
  struct tc {
    std::string err, want;
  } cases[] = {
      {"b.mp4: Invalid data found when processing input",
       "Playout sender: couldn't play b.mp4: b.mp4: Invalid data found when processing input"},
      {"", "Playout sender: couldn't play b.mp4: it gave no pictures"},
  };
  for (const auto& t : cases) {
    senderFixture f;
    f.clip("a", false, {.tag = 1, .frames = 3});
    f.clip("b", false, {.tag = 2, .frames = 0, .err = t.err});
    // Fifty ticks make a second, so 150 ticks leave room for about three attempts; the bounds of 3
    // and 5 allow for the ones at the edges.
    auto r = play(f, 3 + 150);  // three seconds past the end of a
    EXPECT_EQ(countLines(r.log, t.want), 1u) << t.err;
    // Counts warnings of any wording, so a second one with another text would fail the test too.
    EXPECT_EQ(countLines(r.log, "warn "), 1u) << t.err;
    EXPECT_GE(f.started("b"), 3u);
    EXPECT_LE(f.started("b"), 5u) << "one attempt a second";
    // a's last frame stays on the output meanwhile.
    for (size_t i = 2; i < r.frames.size(); ++i) ASSERT_EQ(r.frames[i].number, 2) << i;
    EXPECT_EQ(tags(r.frames), std::string(153, 'A'));
    // The status shows the logged reason without its prefix and with a capital: "Couldn't play
    // b.mp4: …".
    EXPECT_EQ(f.c.frames().info().LastError, upperFirst(t.want.substr(std::string("Playout sender: ").size())));
  }
}

TEST(SenderSink, ReplacedOutputClosedBeforeTheNewOneIsAttached) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 1000});
  auto first = std::make_shared<testing::fakeSink>();
  auto second = std::make_shared<testing::fakeSink>();
  first->clock = second->clock = &f.clock;
  bool closedFirst = false;
  // Runs after the second output's first frame, so it records whether the first output was closed
  // by then; a check after setSink alone couldn't show the order.
  second->at[0] = [&] { closedFirst = first->closed; };
  f.c.frames().setSink("ndi", first, "one");
  ASSERT_TRUE(first->waitFor(3));
  f.c.frames().setSink("ndi", second, "two");
  ASSERT_TRUE(second->waitFor(3));
  EXPECT_TRUE(closedFirst);
  EXPECT_TRUE(f.c.frames().running());
  EXPECT_TRUE(f.c.frames().has("ndi"));
  EXPECT_EQ(f.c.frames().current().Kind, "loop");

  // Without an output left the clock stops, and the state checked below must be back at black with
  // no decoder open.
  f.c.frames().setSink("ndi", nullptr);
  EXPECT_TRUE(second->closed);
  EXPECT_FALSE(f.c.frames().running());
  EXPECT_FALSE(f.c.frames().has("ndi"));
  EXPECT_EQ(f.c.frames().current(), (playNow{.Kind = "black"}));
  EXPECT_EQ(f.open(), 0u);
}

// If the clock needed the playout lock, the wait for 60 frames inside locked() would fail, because
// the lock isn't given back until that wait ends.
TEST(SenderSink, TheClockRunsOnWhileARequestHoldsThePlayoutLock) {
  senderFixture f;
  f.clip("a", false, {.tag = 1, .frames = 1000});
  auto sink = std::make_shared<testing::fakeSink>();
  sink->clock = &f.clock;
  f.c.frames().setSink("ndi", sink, "LED");
  ASSERT_TRUE(sink->waitFor(3));
  // The clock reads the published snapshot: frames go on while the lock is held.
  testing::stateAccess::locked(f.c, [&] { EXPECT_TRUE(sink->waitFor(60)); });
  f.c.frames().setSink("ndi", nullptr);
  EXPECT_FALSE(f.c.frames().running());
}

}  // namespace
}  // namespace playout
