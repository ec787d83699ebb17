/*
 * Drives a whole controller through its request methods and checks the answers, the private state
 * behind them, the version number and the log. Each test builds its own fixture, whose clock moves
 * when the test moves it, so times in the state are exact. State is set up with edit and read with
 * peek, both of which take the controller's lock. The version is the main witness: a visible
 * change must raise it by one, and a refused or unimportant one must leave it alone. The wait
 * tests alone measure real time.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "playout/controller.h"
#include "playout/state_access.h"
#include "playout/test_util.h"

namespace playout {
namespace {

using namespace std::chrono_literals;
using core::json::Value;

std::string text(const Value& v) { return core::json::dump(v).value_or("?"); }

using testing::edit;
using testing::peek;

// The order of the members matters: the folders must be redirected before the controller starts,
// and the application and the clock, which it is given by reference and by pointer, must outlive
// it.
struct fixture {
  testing::userDirs dirs;
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'b')};
  testing::msClock clock;
  controller c{application, senderDeps{.clock = &clock}};

  fixture() {
    edit(
        c,
        [](liveState& s, PlayShow& show) {
          // Just the loop is replaced; the cues "goal" and "fancam" come with the default show.
          // One is left waiting and the other ready, to have a cue that is refused and one that
          // plays.
          show.Loop = {PlayClip{.ID = "l0", .Name = "First"}, PlayClip{.ID = "l1", .Name = "Second"},
                       PlayClip{.ID = "l2", .Name = "Third"}};
          s.prep["goal"] = {.Key = "k", .Status = "waiting"};
          s.prep["fancam"] = {.Key = "0123456789abcdef01234567", .Status = "ready", .Progress = 1};
        },
        false);
  }
  int64_t ver() { return peek(c).ver; }
  int64_t now() { return clock.ms.load(); }
};

TEST(GoCmd, Table) {
  struct tc {
    std::string body;
    playNow onAir;
    int64_t loopAt;
    bool emptyLoop;
    std::string want;  // "kind id index", or the error
  };
  // The loop has three items and indexes wrap: -1 gives 2, and 7 gives 7 - 6 = 1. Without an
  // index, "loop" goes to loopAt. "next" adds one to the loop item on air, so 2 wraps to 0, but
  // after a cue or black it goes to loopAt itself. An empty loop gives 0, and "black" and "cue"
  // ignore the index.
  tc cases[] = {
      {R"({"kind":"loop","index":-1})", {.Kind = "black"}, 0, false, "loop  2"},
      {R"({"kind":"loop","index":7})", {.Kind = "black"}, 0, false, "loop  1"},
      {R"({"kind":"loop"})", {.Kind = "black"}, 2, false, "loop  2"},
      {R"({"kind":"loop","index":5})", {.Kind = "black"}, 0, true, "loop  0"},
      {R"({"kind":"next"})", {.Kind = "loop", .Index = 1}, 0, false, "loop  2"},
      {R"({"kind":"next"})", {.Kind = "loop", .Index = 2}, 0, false, "loop  0"},
      {R"({"kind":"next"})", {.Kind = "cue", .ID = "fancam"}, 1, false, "loop  1"},
      {R"({"kind":"next"})", {.Kind = "black"}, 2, false, "loop  2"},
      {R"({"kind":"next"})", {.Kind = "black"}, 2, true, "loop  0"},
      {R"({"kind":"black","index":3})", {.Kind = "loop"}, 0, false, "black  0"},
      {R"({"kind":"cue","id":"fancam","index":4})", {.Kind = "black"}, 0, false, "cue fancam 0"},
      {R"({"kind":"cue","id":"goal"})", {.Kind = "black"}, 0, false, "Goal isn't ready to play yet"},
      {R"({"kind":"cue","id":"nope"})", {.Kind = "black"}, 0, false, "that cue isn't in the show any more"},
      {R"({"kind":"jump"})", {.Kind = "black"}, 0, false, "unknown command"},
  };
  for (const auto& t : cases) {
    // An accepted command changes the sequence number and the version, so each row starts afresh.
    fixture f;
    edit(
        f.c,
        [&](liveState& s, PlayShow& show) {
          s.now = t.onAir;
          s.loopAt = t.loopAt;
          if (t.emptyLoop) show.Loop.clear();
        },
        false);
    const int64_t before = f.ver();
    auto r = f.c.goCmd(t.body);
    const liveState s = peek(f.c);
    if (!r) {
      EXPECT_EQ(r.error().message, t.want) << t.body;
      EXPECT_EQ(s.ver, before) << t.body;
      // The controller starts with command 1; a refused one must not use up a number.
      EXPECT_EQ(s.cmd.Seq, 1) << t.body;
      continue;
    }
    // The id is empty for loop and black, which is why the wanted texts have two spaces there.
    EXPECT_EQ(std::string(s.cmd.Kind) + " " + s.cmd.ID + " " + std::to_string(s.cmd.Index), t.want) << t.body;
    EXPECT_EQ(s.cmd.Seq, 2) << t.body;
    EXPECT_EQ(s.ver, before + 1) << t.body;
    EXPECT_EQ((*r)["cmd"]["seq"], 2) << t.body;
  }
}

// A cue command finds loop items too, provided that their clip is ready.
TEST(GoCmd, ACueByALoopItemsId) {
  fixture f;
  edit(
      f.c, [](liveState& s, PlayShow&) { s.prep["l1"] = {.Key = "k1", .Status = "ready"}; }, false);
  auto r = f.c.goCmd(R"({"kind":"cue","id":"l1"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(text((*r)["cmd"]), R"({"seq":2,"kind":"cue","id":"l1","index":0})");
}

TEST(Report, WhatItStoresAndWhenItBumps) {
  fixture f;
  // Returns the answer and by how much the report raised the version.
  auto report = [&](const std::string& body) {
    const int64_t before = f.ver();
    auto r = f.c.report(body);
    EXPECT_TRUE(r) << body;
    return std::pair{r ? text(*r) : "", f.ver() - before};
  };
  // The first report opens the output.
  EXPECT_EQ(report(R"({"w":1920,"h":1080,"hz":50})"), std::pair(std::string(R"({"ok":true})"), int64_t(1)));
  // A difference of 0.3 Hz counts as jitter: the version stays, and so does the stored rate.
  EXPECT_EQ(report(R"({"w":1920,"h":1080,"hz":50.3})").second, 0);
  EXPECT_EQ(peek(f.c).out.Hz, 50);
  // The rate is compared with the stored 50, not with the 50.3 reported last, so slow drift adds
  // up: 0.6 is enough for a change.
  EXPECT_EQ(report(R"({"w":1920,"h":1080,"hz":50.6})").second, 1);
  EXPECT_EQ(peek(f.c).out.Hz, 50.6);
  EXPECT_EQ(report(R"({"w":0,"h":0,"hz":0})").second, 0);  // the bare report
  EXPECT_EQ(peek(f.c).out.Hz, 50.6);
  EXPECT_EQ(report(R"({"w":1280,"h":720,"hz":50.6})").second, 1);

  // "ended" alone logs the play without a bump; "now" is stored with the program's time.
  int64_t mark = testing::logMark();
  // The log gives the clip's name for its id and rounds 12.46 to 12.5. The unknown id in the next
  // report leaves no line, as the exact list below shows.
  EXPECT_EQ(report(R"({"ended":{"id":"l1","seconds":12.46,"cut":true}})").second, 0);
  EXPECT_EQ(report(R"({"ended":{"id":"unknown","seconds":3}})").second, 0);
  // Moves the time on, so that the stored start of 1,000,500 can be told from the reported "since"
  // of 5.
  f.clock.ms += 500;
  EXPECT_EQ(report(R"({"now":{"kind":"loop","id":"l2","index":2,"since":5,"duration":9.5}})").second, 1);
  EXPECT_EQ(peek(f.c).now, (playNow{"loop", "l2", 2, f.now(), 9.5}));
  // Loop item 2 going on air by report doesn't move loopAt.
  EXPECT_EQ(peek(f.c).loopAt, 0);
  EXPECT_EQ(report(R"({"now":{"kind":"black"}})").second, 1);
  EXPECT_THAT(testing::logSince(mark), ::testing::ElementsAre("info Playout: played Second for 12.5 s, cut short",
                                                              "info Playout: on air: Third", "info Playout: blackout"));
  EXPECT_EQ(peek(f.c).out.Seen, f.now());
}

// A report marked native while the program has no output window open gets a normal answer with
// "ok" false, not an error, and none of it is stored.
TEST(Report, AHiddenOwnWindowIsRefused) {
  fixture f;
  auto r = f.c.report(R"({"native":true,"now":{"kind":"loop","index":1},"w":1920,"h":1080})");
  ASSERT_TRUE(r);
  EXPECT_EQ(text(*r), R"({"ok":false})");
  const liveState s = peek(f.c);
  EXPECT_FALSE(s.out.Open);
  EXPECT_EQ(s.now.Kind, "black");
  EXPECT_EQ(s.ver, 0);
}

TEST(View, ASilentBrowserOutputShowsClosedButStaysLive) {
  fixture f;
  ASSERT_TRUE(f.c.report(R"({"now":{"kind":"loop","id":"l0","index":0},"w":1920,"h":1080,"hz":60})"));
  Value v = f.c.state();
  // The "seen" time is the starting value of the test clock.
  EXPECT_EQ(text(v["output"]), R"({"open":true,"native":false,"w":1920,"h":1080,"hz":60,"seen":1000000})");
  // Just the ready clip is listed; its key becomes the file name and the application's token the
  // query.
  EXPECT_EQ(text(v["media"]),
            R"({"fancam":"/playout/media/0123456789abcdef01234567.mp4?t=)" + std::string(32, 'b') + "\"}");
  // After 7 seconds without a report the view shows a closed output and black, but this is worked
  // out for the answer and the stored fields don't change.
  f.clock.ms += 7000;
  v = f.c.state();
  EXPECT_EQ(text(v["output"]), R"({"open":false,"native":false})");
  EXPECT_EQ(text(v["now"]), R"({"kind":"black","index":0})");
  EXPECT_TRUE(f.c.live());
  EXPECT_FALSE(testing::stateAccess::screenOpen(f.c));
  EXPECT_TRUE(peek(f.c).out.Open);  // the controller's own fields stay
}

TEST(View, MembersInOrder) {
  fixture f;
  Value v = f.c.state();
  std::vector<std::string> keys;
  for (const auto& [k, x] : v.items()) keys.push_back(k);
  // The layout and the media would be left out if empty. They appear because no ribbon is ticked
  // and "fancam" is ready.
  EXPECT_THAT(
      keys, ::testing::ElementsAre("ver", "show", "prep", "cmd", "now", "output", "layout", "media", "closed", "send"));
  EXPECT_EQ(v["layout"], "Tick at least one ribbon to play to.");
  EXPECT_EQ(text(v["cmd"]), R"({"seq":1,"kind":"loop","index":0})");
  EXPECT_EQ(text(v["send"]), R"({"ndi":{"on":false,"watching":0},"syphon":{"on":false,"watching":0},)"
                             R"("ndiWhy":"The NDI Runtime isn't installed on this computer","ndiURL":")" +
                                 app::settings().ndiURL + R"(","syphonOK":false})");
}

TEST(OutputClosed, ClearsOnlyAnOpenOutput) {
  fixture f;
  int64_t mark = testing::logMark();
  // With no output open the call must do nothing, not even raise the version.
  f.c.outputClosed();
  EXPECT_EQ(f.ver(), 0);
  ASSERT_TRUE(f.c.report(R"({"now":{"kind":"cue","id":"fancam"},"w":10,"h":10})"));
  EXPECT_TRUE(f.c.live());
  f.c.outputClosed();
  EXPECT_FALSE(f.c.live());
  EXPECT_EQ(peek(f.c).now.Kind, "black");
  EXPECT_FALSE(peek(f.c).out.Open);
  EXPECT_THAT(testing::logSince(mark), ::testing::Contains("info Playout: output closed"));
}

TEST(Wait, AnswersAtOnceWakesOnChangeOrEnds) {
  fixture f;
  f.c.waitLimit = 300ms;
  auto timed = [&](std::string ver, const std::function<bool()>& gone = {}) {
    auto t0 = std::chrono::steady_clock::now();
    Value v = f.c.wait(ver, gone);
    return std::pair{v["ver"].get<int64_t>(), std::chrono::steady_clock::now() - t0};
  };
  // A version other than the current 0 is answered without waiting.
  auto [v1, d1] = timed("-1");
  EXPECT_EQ(v1, 0);
  EXPECT_LT(d1, 100ms);
  auto [v2, d2] = timed("not a number");  // reads as 0, the current version
  EXPECT_EQ(v2, 0);
  EXPECT_GE(d2, 300ms);
  auto [v3, d3] = timed("0", [] { return true; });  // the client left
  EXPECT_LT(d3, 200ms);

  // A change while waiting wakes the wait; one just before it is not missed.
  auto waiting = std::async(std::launch::async, [&] { return timed("0"); });
  // Gives the other thread time to start waiting. If it is late, it finds version 1 instead of 0
  // and answers at once, so the checks hold either way.
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(f.c.goCmd(R"({"kind":"black"})"));
  auto [v4, d4] = waiting.get();
  EXPECT_EQ(v4, 1);
  // Less than the limit of 300 ms, so it was the change that ended the wait.
  EXPECT_LT(d4, 250ms);
  // Set after the waiting thread has ended, as that thread reads the limit. With 5 s, a missed
  // change can't pass for a quick answer.
  f.c.waitLimit = 5s;
  ASSERT_TRUE(f.c.goCmd(R"({"kind":"black"})"));
  auto [v5, d5] = timed("1");
  EXPECT_EQ(v5, 2);
  EXPECT_LT(d5, 100ms);
}

TEST(SetShow, TidiedSavedAndRefreshed) {
  fixture f;
  auto r = f.c.setShow(R"({"ribbons":[{"name":"A","w":100,"h":10}],"output":{"w":640,"h":360},)"
                       R"("cues":[{"id":"bad id","mode":"HOLD","files":{"A":"/nowhere.mp4"}}],)"
                       R"("playlist":{"match":"M","period":"P"}})");
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)["ver"], 1);
  EXPECT_EQ((*r)["show"]["cues"][0]["mode"], "once");
  EXPECT_EQ((*r)["show"]["playlist"]["match"], "M");
  // The new id depends on the clock, so it is taken from the answer.
  const std::string id = (*r)["show"]["cues"][0]["id"];
  EXPECT_EQ((*r)["prep"][id]["status"], "waiting");
  // The save is queued for a writer, so the file can be read back only after the queue is drained.
  testing::stateAccess::drain(f.c);
  EXPECT_EQ(loadShow().Cues[0].ID, id);
  EXPECT_FALSE(f.c.setShow("{\"ribbons\":5}"));
}

}  // namespace
}  // namespace playout
