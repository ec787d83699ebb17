/*
 * Tests the window logic against a fake host, so no display or web engine is needed. The geometry,
 * close question and navigation rules are plain functions checked with tables. For the rest,
 * WindowRun calls runWindow on a second thread while the test plays the user through the host,
 * then joins and looks at the host's calls, the log and the time taken. Results written by that
 * thread may be read only after the join.
 */
#include "app/window.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/diag.h"
#include "app/fake_host.h"

using namespace app;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace stdfs = std::filesystem;

namespace {

// The texts of the log lines written since mark.
std::vector<std::string> logSince(int64_t mark) {
  std::vector<std::string> out;
  // Joins kind and text with a space, which gives lines such as "warn WebKitGTK didn't start,
  // ...".
  for (const auto& l : theLog().since(mark).first) out.push_back(std::string(l.Kind) + " " + l.Text);
  return out;
}

// Returns the current end of the log, to be passed to logSince() later.
int64_t logMark() { return theLog().since(0).second; }

// Runs the own window on host on a thread of its own, as the main thread would.
struct WindowRun {
  // Returns only when the host reports its window, so a test can act on it straight away. The
  // thread uses the member deps, since the parameter of the same name is gone once the constructor
  // ends.
  WindowRun(app::app& a, FakeHost& host, WindowDeps deps) : deps(std::move(deps)) {
    thread = std::thread([&a, &host, this] {
      auto start = std::chrono::steady_clock::now();
      shown = runWindow(a, host, "http://127.0.0.1:47613/?t=abc&w=1", this->deps);
      took = std::chrono::steady_clock::now() - start;
    });
    while (!host.exists()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Has to be called before the object goes, because destroying a running std::thread ends the
  // program.
  void join() { thread.join(); }

  WindowDeps deps;
  std::thread thread;
  bool shown = false;
  std::chrono::steady_clock::duration took{};
};

class WindowTest : public ::testing::Test {
 protected:
  // Sends cache files to a folder of this process and clears both variables, so the developer's
  // own settings don't change the results.
  void SetUp() override {
    cache = stdfs::temp_directory_path() / ("window-test-" + std::to_string(::getpid()));
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    ::unsetenv("LUMASTRIDER_INSPECT");
    ::unsetenv("LUMASTRIDER_SELFTEST");
  }
  // Returns a new fake host that lives as long as the test's app object.
  FakeHost& newHost() { return hosts.emplace_back(); }

  stdfs::path cache;
  // A deque keeps references valid when another host is added at the end.
  std::deque<FakeHost> hosts;  // before a, so a host outlives the app object that shows it
  app::app a{"ffmpeg", "ffmpeg", "t"};
};

}  // namespace

// In the first row 144 dpi is a scale of 1.5, so the minimum 860x560 becomes 1290x840. The wanted
// width 1320 * 1.5 = 1980 doesn't fit and is cut to 1920 - 60 = 1860, centred at (1920 - 1860) / 2
// = 30. In the last row (1921 - 1650) / 2 = 135.5 gives 135.
TEST(WindowGeometry, FitsTheWorkAreaAtItsScale) {
  struct Case {
    Rect workArea;
    int dpi;
    Geometry want;
  } cases[] = {
      {{0, 0, 1920, 1040}, 144, {{30, 30, 1860, 980}, 1290, 840}},
      {{0, 0, 1366, 728}, 96, {{23, 20, 1320, 688}, 860, 560}},
      {{0, 0, 1366, 728}, 0, {{23, 20, 1320, 688}, 860, 560}},  // no DPI reported counts as 96
      {{0, 0, 2560, 1400}, 96, {{620, 220, 1320, 960}, 860, 560}},
      {{1920, 32, 1920, 1048}, 96, {{2220, 76, 1320, 960}, 860, 560}},  // work area off the origin
      {{0, 0, 1921, 1081}, 120, {{135, 25, 1650, 1031}, 1075, 700}},  // odd halves round down
  };
  for (const auto& c : cases)
    EXPECT_EQ(windowGeometry(c.workArea, c.dpi), c.want) << c.workArea.w << "x" << c.workArea.h << " at " << c.dpi;
}

// Counts how often the playout is asked about, to show that a running job settles the question by
// itself.
TEST(CloseQuestion, AsksAboutTheJobFirstAndTheOutputOnlyWithoutOne) {
  int liveAsked = 0;
  auto deps = [&](bool job, bool live) {
    return WindowDeps{[job] { return job; },
                      [&liveAsked, live] {
                        ++liveAsked;
                        return live;
                      },
                      {}};
  };
  EXPECT_EQ(closeQuestion(deps(false, false)), std::nullopt);
  EXPECT_EQ(closeQuestion(deps(false, true)), std::string(kCloseLiveQuestion));
  // The call above has already asked once, so the count starts afresh for the case with a job.
  liveAsked = 0;
  EXPECT_EQ(closeQuestion(deps(true, true)), std::string(kCloseJobQuestion));
  EXPECT_EQ(liveAsked, 0);
  EXPECT_EQ(closeQuestion(WindowDeps{}), std::nullopt);  // no job slot and no playout
  EXPECT_EQ(kCloseJobQuestion, "Videos are still being made. Quitting stops them.\n\nQuit anyway?");
  EXPECT_EQ(kCloseLiveQuestion, "The LED screens are playing. Quitting stops the output.\n\nQuit anyway?");
}

// Scheme, host and port together make the origin, and the scheme's case doesn't matter. A blob
// takes the origin of the address inside it. Web and mail links elsewhere go outside, while file,
// javascript, data and empty targets are dropped.
TEST(Navigation, StaysWithinThePagesOriginOnly) {
  const char* page = "http://127.0.0.1:47613/?t=0123&w=1";
  struct Case {
    const char* target;
    Navigation want;
  } cases[] = {
      {"http://127.0.0.1:47613/?t=0123&w=1", Navigation::stay},
      {"http://127.0.0.1:47613/output?t=0123", Navigation::stay},
      {"HTTP://127.0.0.1:47613#top", Navigation::stay},
      {"about:blank", Navigation::stay},
      {"blob:http://127.0.0.1:47613/5f1c", Navigation::stay},
      {"blob:https://example.com/5f1c", Navigation::drop},
      {"http://127.0.0.1:47614/", Navigation::external},  // another port is another origin
      {"http://localhost:47613/", Navigation::external},
      {"http://127.0.0.1:47613.evil.example/", Navigation::external},
      {"https://lumastrider.example/help", Navigation::external},
      {"mailto:?subject=Hi", Navigation::external},
      {"file:///etc/passwd", Navigation::drop},
      {"javascript:alert(1)", Navigation::drop},
      {"data:text/html,hi", Navigation::drop},
      {"", Navigation::drop},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation(page, c.target), c.want) << c.target;
}

// "destroyed" as the only call shows that no question was put to the user.
TEST_F(WindowTest, ClosesAtOnceWhenNothingRuns) {
  FakeHost& host = newHost();
  int64_t mark = logMark();
  bool stopAsked = false;
  WindowRun run(a, host,
                {[] { return false; }, [] { return false; },
                 [&] {
                   stopAsked = true;
                   // Reports that no job had to be stopped, so runWindow has nothing to wait for;
                   // that is why the limit of 300 ms below can hold.
                   return false;
                 }});
  host.userClose(true);
  run.join();
  EXPECT_TRUE(run.shown);
  EXPECT_TRUE(stopAsked);
  EXPECT_LT(run.took, std::chrono::milliseconds(300));
  EXPECT_THAT(host.calls(), ElementsAre("destroyed"));
  EXPECT_THAT(logSince(mark), ElementsAre("info Opened in Lumastrider's own window (WebKitGTK)"));
  EXPECT_EQ(host.spec.title, "Lumastrider");
  EXPECT_EQ(host.spec.url, "http://127.0.0.1:47613/?t=abc&w=1");
  EXPECT_EQ(host.spec.dataDir, cache / "Lumastrider" / "WebView2");
  EXPECT_FALSE(host.spec.inspect);
  EXPECT_EQ(host.spec.selftest, "");
  // The host is still the main window after it has closed.
  EXPECT_EQ(&mainWindow(a), &host);
}

// The first answer is no and leaves the window open, so the question comes twice before it is
// destroyed.
TEST_F(WindowTest, AsksWhileAJobRunsAndWaitsAfterCancellingIt) {
  FakeHost& host = newHost();
  bool running = true;
  // The exchange returns true at the first call, which means a job was stopped, and runWindow then
  // waits at least 300 ms.
  WindowRun run(a, host, {[&] { return running; }, {}, [&] { return std::exchange(running, false); }});
  host.userClose(false);  // No: the job goes on
  host.userClose(true);
  run.join();
  EXPECT_TRUE(run.shown);
  EXPECT_FALSE(running);
  EXPECT_GE(run.took, std::chrono::milliseconds(300));
  std::string asked = "asked: " + std::string(kCloseJobQuestion);
  EXPECT_THAT(host.calls(), ElementsAre(asked, asked, "destroyed"));
}

// No function for stopping a job is given, so closing must cope with an empty one.
TEST_F(WindowTest, AsksWhileThePlayoutIsOnAir) {
  FakeHost& host = newHost();
  WindowRun run(a, host, {[] { return false; }, [] { return true; }, {}});
  host.userClose(true);
  run.join();
  EXPECT_THAT(host.calls(), ElementsAre("asked: " + std::string(kCloseLiveQuestion), "destroyed"));
}

// A job is running throughout, yet no "asked" entry may appear among the calls.
TEST_F(WindowTest, ShowsAndClosesFromAnyThreadWithoutAsking) {
  FakeHost& host = newHost();
  WindowRun run(a, host, {[] { return true; }, {}, {}});
  ASSERT_EQ(&mainWindow(a), &host);
  std::thread([this] {
    mainWindow(a).show();
    mainWindow(a).close();
  }).join();
  run.join();
  EXPECT_TRUE(run.shown);
  EXPECT_THAT(host.calls(), ElementsAre("show", "close"));
}

TEST_F(WindowTest, ReadsInspectAndSelftest) {
  ::setenv("LUMASTRIDER_INSPECT", "1", 1);
  ::setenv("LUMASTRIDER_SELFTEST", "fetch('/api/info')", 1);
  FakeHost& host = newHost();
  WindowRun run(a, host, {});
  // Ends the run without a user's answer; the values in host.spec are compared after the join.
  host.close();
  run.join();
  EXPECT_TRUE(host.spec.inspect);
  EXPECT_EQ(host.spec.selftest, "fetch('/api/info')");

  ::setenv("LUMASTRIDER_INSPECT", "", 1);  // set but empty counts as unset
  FakeHost& again = newHost();
  // The second run gets an app object of its own, so it doesn't meet the window the first one left
  // as main.
  app::app other("ffmpeg", "ffmpeg", "t");
  WindowRun run2(other, again, {});
  again.close();
  run2.join();
  EXPECT_FALSE(again.spec.inspect);
}

TEST_F(WindowTest, HandsOutsideLinksToTheDefaultBrowser) {
  FakeHost& host = newHost();
  std::vector<std::string> opened;
  WindowDeps deps;
  deps.openLink = [&](const std::string& link) -> core::Result<> {
    opened.push_back(link);
    // The failing link must lead to one warning and must not stop the window.
    if (link.starts_with("mailto:")) return core::fail("no mail program");
    return {};
  };
  WindowRun run(a, host, deps);
  // Taken once the window exists, so that the line about opening it is not among those compared.
  int64_t mark = logMark();
  // The hooks are called on the host's side, as a real view would do it, and opened is read only
  // after the join.
  host.post([&] {
    host.spec.openExternal("https://lumastrider.example/help");
    host.spec.openExternal("mailto:?subject=Hi");
  });
  host.close();
  run.join();
  EXPECT_THAT(opened, ElementsAre("https://lumastrider.example/help", "mailto:?subject=Hi"));
  EXPECT_THAT(logSince(mark), ElementsAre("warn Couldn't open mailto:?subject=Hi: no mail program"));
}

// Each row fails at another point: no engine version, no window, or no view. The texts differ, but
// runWindow returns false each time and the caller is left to use a browser.
TEST_F(WindowTest, LogsWhyItCouldNotShow) {
  struct Case {
    core::Result<std::string> version;
    std::optional<HostError> failure;
    std::string line;
  } cases[] = {
      {core::fail("no engine"), std::nullopt,
       "warn WebKitGTK isn't installed (no engine), so the page opens in a browser window"},
      {std::string("2.50.6"), HostError{HostError::window, "no display"},
       "warn Couldn't make the window (no display), so the page opens in a browser window"},
      {std::string("2.50.6"), HostError{HostError::view, "page process ended"},
       "warn WebKitGTK didn't start, so the page opens in a browser window"},
  };
  for (auto& c : cases) {
    FakeHost& host = newHost();
    host.version = c.version;
    host.failure = c.failure;
    int64_t mark = logMark();
    // A window that failed must not take over as main, so the earlier one is compared by address.
    UiHost* before = &mainWindow(a);
    // Runs on the test's own thread, since a failing start returns without waiting for a user.
    EXPECT_FALSE(runWindow(a, host, "http://127.0.0.1:1/?t=x&w=1", {}));
    EXPECT_THAT(logSince(mark), ElementsAre(c.line));
    EXPECT_EQ(&mainWindow(a), before);  // not the main window
  }
}

TEST(NullHost, HasNoWindow) {
  NullHost host;
  EXPECT_FALSE(host.available());
  EXPECT_FALSE(host.exists());
  // The function must be discarded; running it now or later would fail the test.
  host.post([] { FAIL() << "a null host runs nothing"; });
  host.show();
  host.close();
}
