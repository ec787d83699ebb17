/*
 * Tests the progress reader on its own and then the runner with real processes. progressReader
 * gets lines by hand and a clock that the test moves, so its two-second rule is checked without
 * waiting. The runner mostly starts small shell scripts in place of ffmpeg, which fixes their
 * output and exit status; the last test uses the real program for progress and cancelling.
 */
#include "media/ffmpeg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

#include "app/diag.h"
#include "media/test_util.h"

using namespace media;

namespace {

struct Collected {
  std::vector<double> fractions;
  std::vector<std::string> logs;
};

// Feeds lines to a progressReader whose clock the test moves.
struct FakeClock : core::Clock {
  std::chrono::nanoseconds t{};
  int64_t wallMs() override { return 0; }
  // Time stands still until a test changes t.
  std::chrono::nanoseconds steady() override { return t; }
  bool sleepUntil(std::chrono::nanoseconds, std::stop_token) override { return true; }
};

// Writes an executable shell script standing in for ffmpeg.
std::string fakeFFmpeg(const media::testing::TempDir& dir, const std::string& body) {
  std::string path = dir / "ffmpeg";
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before it is made executable and started. A second call in the same folder replaces the
  // script.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

std::vector<app::logLine> logSince(int64_t n) { return app::theLog().since(n).first; }
// No entry is numbered after INT64_MAX, so just the log's current position comes back. Taken
// before a run, it lets logSince return the lines of that run.
int64_t logLast() { return app::theLog().since(INT64_MAX).second; }

const ProgressFunc noProgress = [](double) {};

}  // namespace

TEST(Progress, FractionsAndLogLines) {
  Collected c;
  FakeClock clock;
  progressReader r(
      10, [&](double f) { c.fractions.push_back(f); }, [&](const std::string& s) { c.logs.push_back(s); }, clock);
  // 5000000 µs of 10 s make the fraction 0.5. The spaces around the speed are trimmed before it is
  // logged.
  for (auto l : {"frame=5", "fps=25.0", "out_time_us=5000000", "speed= 1.0x ", "progress=continue"}) r.line(l);
  EXPECT_EQ(c.fractions, (std::vector<double>{0.5}));
  EXPECT_TRUE(c.logs.empty());  // within 2 seconds of the start
  r.line("out_time_ms=N/A");     // skipped
  r.line("out_time_us=-5");      // dropped
  r.line("out_time_ms=25000000");  // sound longer than the picture: capped
  // Just over the two seconds that must pass between log lines.
  clock.t += std::chrono::milliseconds(2100);
  r.line("progress=continue");
  r.line("progress=end");  // always logged
  EXPECT_EQ(c.fractions, (std::vector<double>{0.5, 1}));
  // The time is 0.0 because the log reads out_time_us alone, whose last value was -5. The 25 s
  // came under the other key.
  EXPECT_EQ(c.logs, (std::vector<std::string>{"frame=5 fps=25.0 speed=1.0x time=0.0s of 10.0s",
                                              "frame=5 fps=25.0 speed=1.0x time=0.0s of 10.0s"}));
}

TEST(Progress, NoDurationStillLogs) {
  Collected c;
  FakeClock clock;
  progressReader r(
      0, [&](double f) { c.fractions.push_back(f); }, [&](const std::string& s) { c.logs.push_back(s); }, clock);
  // "bare line" has no "=" and is stored as a key without a value, which disturbs nothing. Values
  // never received are logged as empty.
  for (auto l : {"out_time_us=1500000", "bare line", "progress=end"}) r.line(l);
  EXPECT_TRUE(c.fractions.empty());
  EXPECT_EQ(c.logs, (std::vector<std::string>{"frame= fps= speed= time=1.5s of 0.0s"}));
}

TEST(Runner, FailureMessages) {
  media::testing::TempDir dir;
  struct Case {
    const char* script;
    const char* want;
  } cases[] = {
      {"printf '1\\n2\\n3\\n4\\n5\\n6\\n7\\n' >&2; exit 1", "ffmpeg failed: 2\n3\n4\n5\n6\n7"},
      {"printf '  1\\n2\\n3\\n4\\n5\\n6\\n\\n' >&2; exit 1", "ffmpeg failed: 1\n2\n3\n4\n5\n6"},
      {"echo 'Unknown encoder' >&2; exit 8", "ffmpeg failed: Unknown encoder"},
      {"exit 1", "ffmpeg failed: "},
      {"kill -9 $$", "ffmpeg failed: "},
  };
  // Seven lines lose the first. In the second case trimming removes the outer blanks, so exactly
  // six are left. A script that kills itself counts as a failure and not as cancelled, since no
  // stop was requested.
  for (const auto& c : cases) {
    auto r = runFFmpegFeed({}, fakeFFmpeg(dir, c.script), {}, noProgress, nullptr, 0);
    ASSERT_FALSE(r) << c.script;
    EXPECT_EQ(r.error().message, c.want) << c.script;
  }
  auto missing = runFFmpegFeed({}, dir / "nothing-here", {}, noProgress, nullptr, 0);
  ASSERT_FALSE(missing);
  // A program that can't be started gives the process runner's own message, without the "ffmpeg
  // failed" prefix.
  EXPECT_NE(missing.error().message.find("can't start"), std::string::npos) << missing.error().message;
}

TEST(Runner, LogsCommandErrorLinesAndProgress) {
  media::testing::TempDir dir;
  std::string ff = fakeFFmpeg(dir,
                              "printf 'frame=50\\nfps=25\\nspeed=2x\\nout_time_us=1000000\\nprogress=continue\\n'\n"
                              "printf 'out_time_us=2000000\\nprogress=end\\n'\n"
                              "printf 'Input #0\\rframe= 1\\n' >&2");
  // Taken before the run, so that earlier tests' lines stay out of the comparison.
  int64_t before = logLast();
  std::vector<double> fractions;
  auto r = runFFmpegFeed(
      {}, ff, {"-i", "/clips/My clip.mp4", "-progress", "pipe:1"}, [&](double f) { fractions.push_back(f); }, nullptr,
      4);
  ASSERT_TRUE(r) << r.error().message;
  // 1 s and 2 s of the expected 4 s.
  EXPECT_EQ(fractions, (std::vector<double>{0.25, 0.5}));
  // The command comes first; stderr and progress lines arrive on two pipes in any order.
  std::vector<std::string> lines;
  for (const auto& l : logSince(before)) lines.push_back(l.Kind + " " + l.Text);
  ASSERT_FALSE(lines.empty());
  // Paths are logged by file name alone, and an argument with a space is quoted.
  EXPECT_EQ(lines[0], "cmd ffmpeg -i \"My clip.mp4\" -progress pipe:1");
  std::multiset<std::string> rest(lines.begin() + 1, lines.end());
  // The first block ends within two seconds of the start, so just the "end" block is logged. On
  // the error stream a CR splits lines as well, which gives two entries.
  EXPECT_EQ(rest, (std::multiset<std::string>{"ff frame=50 fps=25 speed=2x time=2.0s of 4.0s", "ff Input #0",
                                              "ff frame= 1"}));
}

TEST(Runner, FeedsStdin) {
  media::testing::TempDir dir;
  std::string out = dir / "fed.bin";
  std::string ff = fakeFFmpeg(dir, "cat > \"$1\"");
  // The write can't finish until the script reads, so feeding and running have to overlap.
  std::string frame(3 << 20, 'x');  // more than a pipe holds
  auto r = runFFmpegFeed(
      {}, ff, {out}, noProgress, [&](ByteWriter& w) { return w.Write(frame); }, 0);
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(std::filesystem::file_size(out), frame.size());

  // A feeder writing forever returns once ffmpeg has gone, and the runner with it.
  std::atomic<bool> sawError = false;
  r = runFFmpegFeed(
      {}, fakeFFmpeg(dir, "head -c 1000 >/dev/null; exit 1"), {}, noProgress,
      [&](ByteWriter& w) {
        // The loop has no other way out than a failed write, so the test would hang if writing to
        // an ended process didn't report an error.
        for (;;)
          if (auto e = w.Write(frame); !e) {
            sawError = true;
            return e;
          }
      },
      0);
  EXPECT_FALSE(r);
  EXPECT_TRUE(sawError);
}

TEST(Runner, RealFFmpegProgressAndCancel) {
  std::vector<double> fractions;
  auto r = runFFmpegFeed(
      {}, "ffmpeg",
      {"-hide_banner", "-nostdin", "-progress", "pipe:1", "-nostats", "-f", "lavfi", "-i", "testsrc2=s=64x32:r=25:d=2",
       "-f", "null", "-"},
      [&](double f) { fractions.push_back(f); }, nullptr, 2);
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_FALSE(fractions.empty());
  // Fractions must never go backwards, and the last one reports nearly the whole 2 s.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_GT(fractions.back(), 0.9);
  EXPECT_LE(fractions.back(), 1);

  std::stop_source stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.request_stop();
  });
  auto t0 = std::chrono::steady_clock::now();
  // The source has no length and -re holds it to real time, so this run ends through the stop
  // request alone. The feeder returns at once without writing.
  r = runFFmpegFeed(
      stop.get_token(), "ffmpeg",
      {"-hide_banner", "-nostdin", "-re", "-f", "lavfi", "-i", "testsrc2=s=64x32", "-f", "null", "-"}, noProgress,
      [](ByteWriter&) { return core::Result<>{}; }, 0);
  // Joined before the ASSERT, because leaving the test with a std::thread still joinable would
  // terminate the program.
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "cancelled");
  // The stop comes after 300 ms, so five seconds leave ample room on a slow machine and still show
  // that the process was ended early.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}
