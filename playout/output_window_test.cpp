/*
 * Checks the numbering and placement calculations with tables, and the window's life against a
 * fake host that records its calls. The fixture runs that host on a second thread, as the class
 * expects, so a test makes a request, calls settle() and then compares the recorded calls. The
 * closed callback runs on yet another thread and is awaited separately with closedTimes().
 */
#include "playout/output_window.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/fake_host.h"
#include "playout/test_util.h"

namespace playout {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

app::Monitor monitor(std::string name, app::Rect rect, app::Rect work, bool primary = false) {
  return {.name = std::move(name), .rect = rect, .work = work, .primary = primary, .scale = 1};
}

// The rows cover both ways to a number: a clean number after the last "DISPLAY", in either letter
// case, and the position plus one for names with no number, a zero, a sign or trailing letters.
// "HDMI-2" at position 2 gives 3 because its own digit is ignored.
TEST(DisplayNumber, FromTheNameElsePosition) {
  struct {
    std::string name;
    size_t position;
    int64_t want;
  } cases[] = {
      {R"(\\.\DISPLAY1)", 0, 1},
      {R"(\\.\DISPLAY3)", 1, 3},
      {R"(\\.\DISPLAY2)", 5, 2},
      {"display12", 0, 12},
      {"DP-1", 0, 1},
      {"HDMI-2", 2, 3},
      {"DISPLAY", 1, 2},
      {"DISPLAY0", 4, 5},
      {"DISPLAYPORT-1", 0, 1},
      {"DISPLAY2x", 3, 4},
      {"DISPLAY-2", 0, 1},
      {"", 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(displayNumber(c.position, monitor(c.name, {}, {})), c.want) << c.name;
}

TEST(DisplaysOf, NumberedNamedAndMarked) {
  std::vector<app::Monitor> m = {monitor(R"(\\.\DISPLAY1)", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true),
                                 monitor(R"(\\.\DISPLAY3)", {1920, -200, 3840, 2160}, {1920, -200, 3840, 2160})};
  // A scale other than the helper's 1 shows that the value is carried through per monitor.
  m[1].scale = 1.5;
  auto list = displaysOf(m, 1);
  std::string json;
  for (const auto& d : list) json += core::json::dump(toJSON(d)).value() + "\n";
  // The flags differ per row, which shows that the primary display and the main window's display
  // are marked independently and that a false flag is left out of the JSON.
  EXPECT_EQ(json, R"({"id":1,"name":"Display 1","w":1920,"h":1080,"x":0,"y":0,"main":true,"scale":1})"
                  "\n"
                  R"({"id":3,"name":"Display 3","w":3840,"h":2160,"x":1920,"y":-200,"control":true,"scale":1.5})"
                  "\n");
}

// The 2600 row sits on the limit and still gets the small window, as the larger one needs a width
// above it: 1300 - 480 gives x 820.
TEST(TestWindowRect, CentredOnTheWorkAreaAtOneOfTwoSizes) {
  struct {
    app::Rect work, want;
  } cases[] = {
      {{0, 0, 2560, 1400}, {800, 430, 960, 540}},
      {{0, 0, 2880, 1620}, {480, 270, 1920, 1080}},
      {{0, 0, 2600, 1400}, {820, 430, 960, 540}},
      {{-1921, 27, 1920, 1053}, {-1441, 283, 960, 540}},  // halves cut towards zero
  };
  for (const auto& c : cases) EXPECT_EQ(testWindowRect(c.work), c.want);
}

// The fake main window running on a thread of its own, and the output window on it.
class OutputWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.screens = {monitor(R"(\\.\DISPLAY1)", {0, 0, 2560, 1440}, {0, 0, 2560, 1400}, true),
                    monitor(R"(\\.\DISPLAY3)", {2560, 0, 1920, 1080}, {2560, 0, 1920, 1080})};
    // run() occupies this thread until the host closes. SetUp then waits for exists(), since
    // open() and listDisplays() refuse to work before that.
    runner = std::thread([this] { (void)host.run({}); });
    while (!host.exists()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    // The join relies on close() ending run(). It has to happen before the fixture goes, because
    // destroying a joinable std::thread terminates the process.
    host.close();
    runner.join();
  }
  // Waits until the window's thread has run everything posted so far.
  void settle() {
    std::promise<void> done;
    // Relies on posted calls running in order: once this one has run, those before it have too.
    // Capturing the local promise by reference works because the function waits for it.
    host.post([&] { done.set_value(); });
    done.get_future().wait();
  }
  // The recorded calls from the nth on.
  std::vector<std::string> callsFrom(size_t n) {
    auto all = host.calls();
    return {all.begin() + static_cast<long>(std::min(n, all.size())), all.end()};
  }
  // Waits up to a second for the closed task to have run n times.
  bool closedTimes(int n) {
    // settle() can't cover the callback, which runs on a detached thread, so the counter is
    // polled. The further pause gives a surplus call time to show up.
    for (int i = 0; i < 1000 && *closed < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // and no more than that
    return *closed == n;
  }

  app::FakeHost host;
  std::thread runner;
  // Shared with the callback, so a detached thread that is still running after the test has a
  // counter to write to.
  std::shared_ptr<std::atomic<int>> closed = std::make_shared<std::atomic<int>>(0);
  outputWindow w{[this]() -> app::UiHost& { return host; }, [c = closed] { ++*c; }};
};

// The primary display and the main window's display are set apart here, so mixing up the two flags
// would fail.
TEST_F(OutputWindowTest, ListsTheDisplaysWithTheMainWindowsOne) {
  host.mainScreen = 1;
  auto list = w.listDisplays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ID, 1);
  EXPECT_TRUE(list[0].Main);
  EXPECT_FALSE(list[0].Control);
  EXPECT_EQ(list[1].Name, "Display 3");
  EXPECT_TRUE(list[1].Control);
}

TEST_F(OutputWindowTest, OpensOnADisplayThenReusesTheWindowAsATestWindow) {
  // Success means that the request was accepted; the window appears later, hence the settle()
  // before the calls are compared.
  ASSERT_TRUE(w.open(3, false, "http://127.0.0.1:1/output?t=x&native=1"));
  EXPECT_TRUE(w.on());
  settle();
  EXPECT_THAT(host.calls(), ElementsAre("make output Lumastrider output",
                                        "show full 2560,0 1920x1080 http://127.0.0.1:1/output?t=x&native=1", "awake"));
  size_t n = host.calls().size();
  // Display 3 exists but windowed takes precedence, so the place comes from display 1: 1280 - 480
  // is 800 and 700 - 270 is 430. No "make output" follows, as the window is reused.
  ASSERT_TRUE(w.open(3, true, "http://127.0.0.1:1/b"));
  settle();
  // The main window's display has a work area 2560 wide: the small test window.
  EXPECT_THAT(callsFrom(n), ElementsAre("show window 800,430 960x540 http://127.0.0.1:1/b", "awake"));
  // Moving the main window onto display 3 must not matter for a full display request.
  host.mainScreen = 1;
  n = host.calls().size();
  ASSERT_TRUE(w.open(3, false, "http://127.0.0.1:1/c"));
  settle();
  EXPECT_THAT(callsFrom(n), ElementsAre("show full 2560,0 1920x1080 http://127.0.0.1:1/c", "awake"));
  EXPECT_TRUE(closedTimes(0));
}

TEST_F(OutputWindowTest, AnUnpluggedDisplayGivesATestWindowOnTheMainWindowsDisplay) {
  // No monitor has number 2, so the test window is used. The 2880 wide work area calls for the
  // large size: 1440 - 960 is 480 and 790 - 540 is 250.
  host.screens[0].work = {0, 0, 2880, 1580};
  ASSERT_TRUE(w.open(2, false, "u"));
  settle();
  EXPECT_THAT(host.calls(), ElementsAre("make output Lumastrider output", "show window 480,250 1920x1080 u", "awake"));
}

TEST_F(OutputWindowTest, TheCloseButtonHidesItAndTheOutputCloses) {
  ASSERT_TRUE(w.open(1, false, "u"));
  settle();
  size_t n = host.calls().size();
  // Goes through the closeRequested handler given to makeOutput, which ends in the same hideNow()
  // as a hide from the desk.
  host.userCloseOutput();
  settle();
  EXPECT_THAT(callsFrom(n), ElementsAre("hide output", "awake off"));
  EXPECT_FALSE(w.on());
  EXPECT_TRUE(closedTimes(1));
  // Hidden again from the desk: nothing more closes.
  w.hide();
  settle();
  // The count stays at one because the on flag was already false when the second hide ran.
  EXPECT_TRUE(closedTimes(1));
  n = host.calls().size();
  ASSERT_TRUE(w.open(1, false, "v"));
  settle();
  // Hiding keeps the window, so opening it again shows it without making another.
  EXPECT_THAT(callsFrom(n), ElementsAre("show full 0,0 2560x1440 v", "awake"));
}

TEST_F(OutputWindowTest, AViewThatFailsIsLoggedDroppedAndTheOutputCloses) {
  ASSERT_TRUE(w.open(1, false, "u"));
  settle();
  size_t n = host.calls().size();
  auto mark = testing::logMark();
  host.failOutputView();
  settle();
  EXPECT_THAT(testing::logSince(mark), ElementsAre("err Playout: WebKitGTK didn't start in the player window"));
  EXPECT_THAT(callsFrom(n), ElementsAre("drop output", "awake off"));
  EXPECT_FALSE(w.on());
  EXPECT_TRUE(closedTimes(1));
  n = host.calls().size();
  ASSERT_TRUE(w.open(1, false, "u"));
  settle();
  // After a failed view the window was dropped, so this open makes a new one, unlike an open after
  // a hide.
  EXPECT_THAT(callsFrom(n), ElementsAre("make output Lumastrider output", "show full 0,0 2560x1440 u", "awake"));
}

TEST_F(OutputWindowTest, AWindowThatCantBeMadeIsLoggedAndTheOutputCloses) {
  host.outputFailure = app::HostError{app::HostError::window, "no display"};
  auto mark = testing::logMark();
  // open() still succeeds, since the failure happens later on the window's thread and is told
  // through the log, the flag and the callback.
  ASSERT_TRUE(w.open(1, false, "u"));
  settle();
  EXPECT_THAT(testing::logSince(mark), ElementsAre("err Playout: couldn't make the player window: no display"));
  // openNow() returns before showing anything or asking the host to stay awake.
  EXPECT_THAT(host.calls(), IsEmpty());
  EXPECT_FALSE(w.on());
  EXPECT_TRUE(closedTimes(1));
}

// With no main window open() fails before it sets the flag, so the hide afterwards has no showing
// to end and the callback stays unused.
TEST(OutputWindow, WithoutTheMainWindowThereIsNoneToOpen) {
  app::NullHost none;
  int closed = 0;
  outputWindow w([&]() -> app::UiHost& { return none; }, [&] { ++closed; });
  EXPECT_THAT(w.listDisplays(), IsEmpty());
  auto r = w.open(1, false, "u");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "this copy of the app can't open a player window of its own");
  EXPECT_FALSE(w.on());
  w.hide();
  EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace playout
