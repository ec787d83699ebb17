/*
 * Tests the log from the splitting of messages to the file on disk, and the helpers that shorten
 * commands, keep stream tails and name sizes. Some tests make a Log of their own, whose numbers
 * start at 1. Others go through theLog, whose lines stay from one test to the next, so they
 * compare with a number taken before or look at the newest lines. Descriptors opened here pass to
 * a LogFile, which closes them.
 */
#include "app/diag.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/fs.h"

using namespace app;
namespace stdfs = std::filesystem;

namespace {

stdfs::path tempDir(const std::string& name) {
  auto dir = stdfs::temp_directory_path() / fmt::format("diag-{}-{}", name, ::getpid());
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  return dir;
}

std::vector<std::string> texts(const std::vector<logLine>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.Text);
  return out;
}

}  // namespace

TEST(Log, SplitsMessagesIntoLines) {
  // A message's trailing line breaks are dropped but blank lines within it count, and an empty
  // message still makes one line.
  struct Case {
    std::string msg;
    std::vector<std::string> lines;
  } cases[] = {
      {"100% done", {"100% done"}},
      {"one\n\nthree\n\n", {"one", "", "three"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"", {""}},
  };
  for (const auto& c : cases) {
    Log log;
    log.add("info", c.msg);
    auto [lines, last] = log.since(0);
    EXPECT_EQ(texts(lines), c.lines) << c.msg;
    EXPECT_EQ(last, static_cast<int64_t>(c.lines.size()));
    EXPECT_EQ(lines.front().N, 1);
  }
}

TEST(Log, PercentStaysWithoutValuesAndFormatsWithThem) {
  // Without values the plain overload of logf is chosen, so the braces are not read as a format.
  logf(kInfo, "50% of {}");
  logf(kWarn, "{}% of {}", 50, "it");
  // since answers the newest lines, so these two come last however many earlier tests logged.
  auto [lines, last] = theLog().since(0);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].Text, "50% of {}");
  EXPECT_EQ(lines.back().Text, "50% of it");
  EXPECT_EQ(lines.back().Kind, "warn");
}

TEST(Log, RingKeepsNewest3000AndAnswersAtMost1000) {
  Log log;
  for (int i = 1; i <= 2500; ++i) log.add("info", std::to_string(i));
  auto [lines, last] = log.since(0);
  ASSERT_EQ(lines.size(), 1000u);
  // 2500 lines match and 1000 are answered, so the first is 2500 - 1000 + 1 = 1501.
  EXPECT_EQ(lines.front().N, 1501);
  EXPECT_EQ(lines.back().N, 2500);
  EXPECT_EQ(last, 2500);

  for (int i = 2501; i <= 5000; ++i) log.add("info", std::to_string(i));
  auto [tail, last2] = log.since(1999);  // asks for 3001 lines: the window keeps 1000
  // The ring now holds 2001 to 5000, and the newest 1000 of those begin at 4001.
  EXPECT_EQ(tail.front().N, 4001);
  auto [one, last3] = log.since(4999);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].Text, "5000");
  EXPECT_TRUE(log.since(5000).first.empty());
  EXPECT_EQ(log.since(5000).second, 5000);
}

TEST(Log, RingHoldsLines2001To5000) {
  // Reads the ring through the file written when attached: every line it still holds.
  Log log;
  for (int i = 1; i <= 5000; ++i) log.add("info", std::to_string(i));
  auto dir = tempDir("ring");
  int fd = ::open((dir / "f.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  log.attach(LogFile(fd));
  // LogFile writes without a buffer, so the lines can be read while log still has the file open.
  std::ifstream in(dir / "f.log");
  std::vector<std::string> got;
  // The text is a bare number, so whatever follows the last blank of the line is the message.
  for (std::string line; std::getline(in, line);) got.push_back(line.substr(line.rfind(' ') + 1));
  ASSERT_EQ(got.size(), 3000u);
  EXPECT_EQ(got.front(), "2001");
  EXPECT_EQ(got.back(), "5000");
  stdfs::remove_all(dir);
}

TEST(Log, DiagLogAnswersLinesAndLast) {
  logf(kOk, "answer me");
  auto all = diagLog("{\"SINCE\": 0}");
  int64_t last = all["last"].get<int64_t>();
  EXPECT_EQ(all["lines"].back()["s"], "answer me");
  EXPECT_EQ(all["lines"].back()["k"], "ok");
  EXPECT_EQ(all["lines"].back()["n"], last);
  // Asking from the last number leaves no newer line, and "lines" is then null rather than an
  // empty list.
  auto none = diagLog(fmt::format("{{\"since\": {}}}", last));
  EXPECT_TRUE(none["lines"].is_null());
  EXPECT_EQ(none["last"], last);
  EXPECT_EQ(diagLog("not json")["last"], last);  // a bad body reads as since 0
  EXPECT_FALSE(diagLog("")["lines"].is_null());
}

TEST(LogFile, LineFormat) {
  logLine l{1, 1700000000123, "ok", "made it"};
  std::string s = fmtLogLine(l);
  // The date and the time of day depend on the time zone, so only their form is checked; the 123
  // comes from the last three digits of T.
  EXPECT_THAT(s, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.123 ok   made it\n"));
  EXPECT_THAT(fmtLogLine({1, 0, "err", "x"}), ::testing::EndsWith(".000 err  x\n"));
  EXPECT_THAT(fmtLogLine({1, 0, "info", "x"}), ::testing::EndsWith(".000 info x\n"));
}

TEST(LogFile, CapReplacesTheLineThatPassesItByTheNotice) {
  auto dir = tempDir("cap");
  auto path = dir / "f.log";
  logLine l{1, 0, "info", "x"};
  const int64_t lineLen = fmtLogLine(l).size();  // 26 bytes
  EXPECT_EQ(kLogFullNotice.size(), 90u);
  // A line takes 31 bytes: 23 of time, a blank, 4 of kind, a blank, the x and the line break. The
  // cap is therefore 103, three lines fill 93, and a fourth would reach 124.
  LogFile f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 3 * lineLen + 10);
  for (int i = 0; i < 3; ++i) f.write(l);
  EXPECT_FALSE(f.full());
  f.write(l);  // would pass the cap by 16 bytes
  EXPECT_TRUE(f.full());
  f.write(logLine{2, 0, "ok", ""});
  std::string body = core::fs::readFile(path).value();
  // The notice goes in whole although it passes the cap: 93 + 90 = 183 bytes.
  EXPECT_EQ(static_cast<int64_t>(body.size()), 3 * lineLen + 90);
  EXPECT_THAT(body, ::testing::EndsWith(std::string(kLogFullNotice)));
  EXPECT_EQ(f.bytes(), 3 * lineLen + 90);
  stdfs::remove_all(dir);
}

TEST(LogFile, AWriteThatWritesNothingMakesItFullWithoutNotice) {
  // Writes to /dev/full fail with no space left, as on a full disk.
  LogFile f(::open("/dev/full", O_WRONLY));
  f.write({1, 0, "info", "x"});
  EXPECT_TRUE(f.full());
  EXPECT_EQ(f.bytes(), 0);
}

TEST(LogFile, StartKeepsThePreviousRunAndWritesTheBacklog) {
  auto dir = tempDir("start");
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  auto logs = dir / "Lumastrider" / "logs";
  stdfs::create_directories(logs);
  std::ofstream(logs / "lumastrider.log") << "last run\n";
  std::ofstream(logs / "lumastrider-previous.log") << "the run before\n";
  logf(kInfo, "before the file opened");
  startLogFile();
  logf(kInfo, "after it opened");
  EXPECT_EQ(core::fs::readFile(logs / "lumastrider-previous.log").value(), "last run\n");
  std::string now = core::fs::readFile(logs / "lumastrider.log").value();
  // Lines of earlier tests may stand before this one in the ring, so the file is searched, not
  // compared whole.
  EXPECT_THAT(now, ::testing::HasSubstr("info before the file opened\n"));
  EXPECT_THAT(now, ::testing::EndsWith("info after it opened\n"));
  // Closes the file and leaves the shared log without one before the folder goes.
  theLog().attach(LogFile());
  stdfs::remove_all(dir);
}

TEST(CmdLine, DisplayForm) {
  std::string graph = "[0:v]scale=1:2" + std::string(1000 - 14, 'x');
  ASSERT_EQ(graph.size(), 1000u);
  EXPECT_EQ(cmdLine("C:\\tools\\ffmpeg.exe", {"-i", "D:\\Clips\\My clip.mp4", "-vf", graph}),
            "ffmpeg.exe -i \"My clip.mp4\" -vf \"" + graph.substr(0, 400) + "\u2026 (1000 characters)\"");
  struct Case {
    std::vector<std::string> args;
    std::string want;
  } cases[] = {
      {{"-i", "/media/in.mov", "out/x.mp4"}, "ff -i in.mov x.mp4"},
      {{"a/b", "movie=/tmp/logo.png"}, "ff a/b movie=/tmp/logo.png"},  // short, and "=" keeps it whole
      {{"-filter_complex", "[0:v]null[v]"}, "ff -filter_complex \"[0:v]null[v]\""},
      {{"-f", "lavfi", "color=c='red'"}, "ff -f lavfi \"color=c='red'\""},
      {{"-vf", std::string(401, 'y')}, "ff -vf \"" + std::string(400, 'y') + "\u2026 (401 characters)\""},
      {{"-x", std::string(401, 'y')}, "ff -x " + std::string(401, 'y')},
  };
  // The 401-byte -vf value is cut and the note added to it has blanks, so it is quoted; after -x
  // the same text stays whole, as only -vf and -filter_complex values are cut.
  for (const auto& c : cases) EXPECT_EQ(cmdLine("/usr/bin/ff", c.args), c.want);
}

TEST(LimitedBuf, KeepsTheLast4096Bytes) {
  std::string all;
  for (int i = 0; i < 10000; ++i) all += static_cast<char>('a' + i % 26);
  limitedBuf whole, pieces;
  EXPECT_EQ(whole.Write(all), 10000u);
  for (size_t i = 0; i < all.size(); i += 333) pieces.Write(std::string_view(all).substr(i, 333));
  // 10000 - 4096 = 5904 is the first byte kept, whether the text came at once or in pieces of 333.
  EXPECT_EQ(whole.String(), all.substr(5904));
  EXPECT_EQ(pieces.String(), all.substr(5904));
}

TEST(LineLogger, LogsEachLineEndedByCROrLF) {
  Log& log = theLog();
  int64_t before = log.since(0).second;
  lineLogger ll;
  EXPECT_EQ(ll.Write("frame=  1 fps=0\rframe=  2"), 25u);
  // Completes the second line. The blanks before the next CR and the empty piece between CR and LF
  // are not logged.
  ll.Write(" fps=1\r  \r\nlast line\r\n");
  ll.Write("no break at the end");
  auto [lines, last] = log.since(before);
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"frame=  1 fps=0", "frame=  2 fps=1", "last line"}));
  for (const auto& l : lines) EXPECT_EQ(l.Kind, "ff");
  EXPECT_THAT(ll.String(), ::testing::EndsWith("last line\r\nno break at the end"));
}

TEST(HumanSize, Units) {
  auto dir = tempDir("size");
  EXPECT_EQ(humanSize(dir / "missing"), "?");
  struct Case {
    int64_t size;
    std::string want;
  } cases[] = {{100, "0 KB"}, {10 * 1024, "10 KB"}, {3 << 20, "3.0 MB"}, {(int64_t(3) << 30) / 2, "1.50 GB"}};
  // 100 bytes are about 0.1 KB and round to 0, while half of 3 GiB reads as 1.50 GB.
  for (const auto& c : cases) {
    auto p = dir / "f";
    { std::ofstream(p).close(); }
    stdfs::resize_file(p, c.size);  // sparse: no disk used
    EXPECT_EQ(humanSize(p), c.want) << c.size;
  }
  stdfs::remove_all(dir);
}

TEST(FfmpegVersion, WarnsWhenItCantRun) {
  int64_t before = theLog().since(0).second;
  ffmpegVersion("/nonexistent/ffmpeg");
  auto lines = theLog().since(before).first;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Kind, "warn");
  EXPECT_THAT(lines[0].Text, ::testing::StartsWith("Couldn't run ffmpeg at /nonexistent/ffmpeg: "));
}
