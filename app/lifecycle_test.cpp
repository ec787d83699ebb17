/*
 * Checks what lets the process end and what holds it back, on a fresh app object for each case
 * whose fields are set directly. Once a second thread uses those fields too, they are changed
 * under mu.
 */
#include "app/lifecycle.h"

#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"

using namespace std::chrono_literals;

TEST(Lifecycle, IdleWatchWaitsForTheJobThenEnds) {
  // idleWatch ends the whole process, so this runs in a child process. lastSeen lies 3600 s back,
  // past the 300 s limit, so only the running job holds the exit off; the order of the two stderr
  // lines proves it.
  EXPECT_EXIT(
      {
        app::app a("ffmpeg", "ffmpeg", "t");
        a.lastSeen -= 1h;
        a.job.Running = true;
        std::thread([&] { a.idleWatch(5ms, 300s); }).detach();
        std::this_thread::sleep_for(100ms);  // a running job keeps it alive
        std::fputs("still here\n", stderr);
        {
          std::lock_guard lock(a.mu);
          a.job.Running = false;
        }
        std::this_thread::sleep_for(5s);
        std::_Exit(4);  // the watch never ended the process
      },
      ::testing::ExitedWithCode(0), "still here\npage closed, exiting");
}

TEST(Lifecycle, StopJobCancelsOnlyARunningJob) {
  app::app a("ffmpeg", "ffmpeg", "t");
  int cancelled = 0;
  EXPECT_FALSE(a.stopJob());
  a.cancel = [&] { ++cancelled; };
  // A cancel function alone isn't enough: job.Running is still false, so cancelled stays 0.
  EXPECT_FALSE(a.stopJob());
  a.job.Running = true;
  EXPECT_TRUE(a.jobRunning());
  EXPECT_TRUE(a.stopJob());
  EXPECT_EQ(cancelled, 1);
}

// The wait after "/api/bye" ends the process only when nothing happened meanwhile.
TEST(Lifecycle, FarewellEndsOnlyWhenNothingHappenedMeanwhile) {
  struct {
    const char* what;
    bool running, seenAgain, ends;
  } cases[] = {
      {"quiet", false, false, true},
      {"a job runs", true, false, false},
      {"the page called again", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app::app a("ffmpeg", "ffmpeg", "t");
    auto seen = a.lastSeen;
    a.job.Running = c.running;
    int ended = 0;
    auto start = app::clock::now();
    // The call at 5 ms falls within the 50 ms wait and moves lastSeen away from seen. The jthread
    // joins at the end of each round, before a is destroyed.
    std::jthread page([&] {  // a call that comes in during the wait
      if (!c.seenAgain) return;
      std::this_thread::sleep_for(5ms);
      std::lock_guard lock(a.mu);
      a.lastSeen = app::clock::now();
    });
    EXPECT_EQ(a.farewell(seen, 50ms, [&] { ++ended; }), c.ends);
    EXPECT_EQ(ended, c.ends ? 1 : 0);
    EXPECT_GE(app::clock::now() - start, 50ms);
  }
}
