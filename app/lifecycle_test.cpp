#include "app/lifecycle.h"

#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"

using namespace std::chrono_literals;

TEST(Lifecycle, IdleWatchWaitsForTheJobThenEnds) {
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
  EXPECT_FALSE(a.stopJob());
  a.job.Running = true;
  EXPECT_TRUE(a.jobRunning());
  EXPECT_TRUE(a.stopJob());
  EXPECT_EQ(cancelled, 1);
}
