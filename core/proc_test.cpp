/*
 * Runs real programs, mostly shell scripts, and checks their exit codes, streams, cancelling,
 * environment and lookup. The callbacks store what they read in locals of the test, which are
 * examined after run has returned and its threads have ended.
 */
#include "core/proc.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace core;

namespace {
proc::Command sh(std::string script) { return {{"/bin/sh", "-c", std::move(script)}}; }
}  // namespace

TEST(Proc, ExitCodesOutputAndStderr) {
  auto r = proc::run(sh("echo out; echo err >&2; exit 3"), {.onStderr = [&](std::string_view) {}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code, 3);
  EXPECT_EQ(r->out, "out\n");
  std::string err;
  r = proc::run(sh("echo err >&2"), {.onStderr = [&](std::string_view s) { err += s; }});
  EXPECT_TRUE(r->ok());
  EXPECT_EQ(err, "err\n");
  r = proc::run(sh("kill -9 $$"));
  EXPECT_EQ(r->signal, SIGKILL);
  // A missing program is an error of run itself, not an exit code such as 127.
  EXPECT_FALSE(proc::run({{"no-such-program-here"}}));
  // stdin is /dev/null unless fed.
  r = proc::run(sh("cat"));
  EXPECT_EQ(r->out, "");
}

TEST(Proc, FedStdinAndLargeOutput) {
  // cat writes back while it is still being fed, so feeding and reading must go on at the same
  // time or both sides would block.
  std::string big(5 << 20, 'x');  // more than any pipe holds, both ways
  auto r = proc::run({{"cat"}}, {.feeder = [&](int fd) { proc::writeFull(fd, big.data(), big.size()); }});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->out.size(), big.size());
  // A reader that takes one frame and stops does not leave the child blocked.
  std::string frame(1000, 0);
  // The reader takes 1000 of 3000000 bytes. The rest is drained, so head ends normally and not on
  // a broken pipe.
  r = proc::run(sh("head -c 3000000 /dev/zero"),
                {.reader = [&](int fd) { proc::readFull(fd, frame.data(), frame.size()); }});
  EXPECT_TRUE(r->ok());
}

TEST(Proc, FurtherOutputsOnDescriptorsThreeAndUp) {
  // More than a pipe holds on each, so a reader that is not running would block the child;
  // the second reader stops early and what it leaves is drained.
  std::string three, four(10, 0);
  auto r = proc::run(sh("head -c 3000000 /dev/zero >&3; echo four >&4; echo out"),
                     {.moreReaders = {[&](int fd) {
                                        char buf[4096];
                                        for (size_t n; (n = proc::readFull(fd, buf, sizeof buf)) > 0;)
                                          three.append(buf, n);
                                      },
                                      [&](int fd) { four.resize(proc::readFull(fd, four.data(), 2)); }}});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->ok());
  EXPECT_EQ(three, std::string(3000000, '\0'));
  // The buffer had 10 bytes and was cut to the 2 that were read.
  EXPECT_EQ(four, "fo");
  EXPECT_EQ(r->out, "out\n");
}

TEST(Proc, CancelKillsTheWholeGroup) {
  std::stop_source stop;
  auto t0 = std::chrono::steady_clock::now();
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  std::string pidText;
  // The background sleep shares the shell's group and holds its output pipe open. Killing only the
  // shell would leave the reader waiting for most of the 30 seconds, well over the 5 allowed.
  auto r = proc::run(sh("sleep 30 & echo $!; wait"),
                     {.reader =
                          [&](int fd) {
                            char buf[32];
                            ssize_t n = ::read(fd, buf, sizeof buf);
                            if (n > 0) pidText.assign(buf, n);
                          }},
                     stop.get_token());
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "cancelled");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  ASSERT_FALSE(pidText.empty());
  pid_t grandchild = std::stoi(pidText);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Gone, or a zombie waiting for whoever adopted it.
  std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
  // The first three fields are the id, the name in parentheses and the state. The name sleep has
  // no space, so reading word by word works.
  std::string pid, comm, state;
  stat >> pid >> comm >> state;
  EXPECT_TRUE(!stat || state == "Z") << "the background sleep outlived the cancel";
}

TEST(Proc, EnvironmentAndLookPath) {
  ::setenv("PROC_TEST_GONE", "1", 1);
  // The variable was set in this process just before, so "unset" shows that nullopt removed an
  // inherited one.
  auto r = proc::run(
      {{"/bin/sh", "-c", "echo \"$A-${PROC_TEST_GONE:-unset}\""}, {{"A", "x"}, {"PROC_TEST_GONE", std::nullopt}}});
  EXPECT_EQ(r->out, "x-unset\n");
  EXPECT_EQ(proc::lookPath("sh").empty(), false);
  EXPECT_EQ(proc::lookPath("no-such-program-here"), "");
}
