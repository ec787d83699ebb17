#include "playout/ndi/binding.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "playout/ndi/search.h"

namespace playout::ndi {
namespace {

namespace fs = std::filesystem;

// A folder of its own per test, removed afterwards, and environment variables set for
// the test's length.
class NDITest : public ::testing::Test {
 protected:
  NDITest() {
    // The process id and test name keep runs side by side out of each other's folders; a leftover
    // folder of the same name is wiped before use.
    dir_ = fs::temp_directory_path() / ("ls-ndi-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* v : {"LUMASTRIDER_NDI_LIB", "NDI_RUNTIME_DIR_V6", "NDI_RUNTIME_DIR_V5", "LS_FAKE_NDI_FRAMES",
                          "LS_FAKE_NDI_CALLS", "LS_FAKE_NDI_WATCHERS", "LS_FAKE_NDI_REFUSE"}) {
      ::unsetenv(v);
    }
    setenv("LS_FAKE_NDI_FRAMES", (dir_ / "frames").c_str());
    setenv("LS_FAKE_NDI_CALLS", (dir_ / "calls").c_str());
  }
  ~NDITest() override {
    // Variables are unset, not put back to what they were before the test.
    for (const auto& v : set_) ::unsetenv(v.c_str());
    fs::remove_all(dir_);
  }
  // Hides the C function of the same name inside the fixture and records the variable for cleanup.
  // Setting one twice records it twice, which is harmless because unsetting it again does nothing.
  void setenv(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
    set_.push_back(name);
  }
  // Copies a stand-in runtime ("complete", "old" or "nostart") to folder/file.
  std::string place(const std::string& variant, const std::string& folder, const std::string& file = "libndi.so.6") {
    fs::create_directories(dir_ / folder);
    fs::path to = dir_ / folder / file;
    fs::copy_file(fs::path(LS_NDI_FAKE_DIR) / variant / "libndi.so.6", to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  // A file that was never written reads as no lines, so a test can ask before anything was sent.
  std::vector<std::string> lines(const char* file) const {
    std::ifstream in(dir_ / file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string path(const std::string& rel) const { return (dir_ / rel).string(); }

  fs::path dir_;
  std::vector<std::string> set_;
};

// The pair 23.98 and 23.96 brackets the tolerance: 24000/1001 is about 23.976, so the first is
// 0.004 away and snaps to it, while the second is 0.016 away and stays in thousandths.
TEST(Rate, Table) {
  struct {
    double fps;
    int n, d;
  } cases[] = {
      {0, 50000, 1000},      {-3, 50000, 1000},      {std::nan(""), 50000, 1000}, {23.976, 24000, 1001},
      {23.98, 24000, 1001},  {23.96, 23960, 1000},   {25, 25000, 1000},           {29.97, 30000, 1001},
      {47.952, 48000, 1001}, {50, 50000, 1000},      {59.94, 60000, 1001},        {119.88, 120000, 1001},
      {12.5, 12500, 1000},   {12.0005, 12001, 1000},  // halves away from zero
  };
  for (const auto& c : cases) EXPECT_EQ(Rate(c.fps), std::make_pair(c.n, c.d)) << c.fps;
}

TEST_F(NDITest, SearchListOrder) {
  std::string exeDir = fs::read_symlink("/proc/self/exe").parent_path().string();
  // Builds the expected list from the folders that come first, followed by the fixed ones. Within
  // each folder the .so.6 name comes before .so.5.
  auto tail = [&](std::vector<std::string> dirs) {
    std::vector<std::string> want;
    dirs.push_back("/usr/local/lib");
    // The build may define this folder as an empty string, in which case it has no entry.
    if (*LS_MULTIARCH_LIB_DIR) dirs.push_back(LS_MULTIARCH_LIB_DIR);
    dirs.push_back("/usr/lib");
    dirs.push_back(exeDir);
    for (const auto& d : dirs) {
      want.push_back(d + "/libndi.so.6");
      want.push_back(d + "/libndi.so.5");
    }
    return want;
  };
  EXPECT_EQ(candidates(), tail({}));

  setenv("LUMASTRIDER_NDI_LIB", "libndi-own.so");
  // V5 is set before V6 on purpose of order: the expected list still has the V6 folder first.
  setenv("NDI_RUNTIME_DIR_V5", "/opt/five");
  setenv("NDI_RUNTIME_DIR_V6", "/opt/six");
  auto want = tail({"/opt/six", "/opt/five"});
  // This variable names a library, not a folder, so it goes in as it stands, with no file name
  // added.
  want.insert(want.begin(), "libndi-own.so");
  EXPECT_EQ(candidates(), want);

  // Set to nothing counts as unset.
  setenv("LUMASTRIDER_NDI_LIB", "");
  setenv("NDI_RUNTIME_DIR_V6", "");
  EXPECT_EQ(candidates(), tail({"/opt/five"}));
}

// Each case gives a list of paths and either the version that loads or the message and cause of
// the failure. Together they show that absent files are passed over, that a bad library doesn't
// stop a later good one, that the first failure is the one reported, and that a runtime which
// won't start ends the search even with a complete one next in line.
TEST_F(NDITest, LoadOrderAndFailures) {
  std::string complete = place("complete", "complete");
  std::string old = place("old", "old");
  std::string nostart = place("nostart", "nostart");
  std::string garbage = path("garbage/libndi.so.6");
  fs::create_directories(dir_ / "garbage");
  std::ofstream(garbage) << "not a library";
  std::string absent = path("absent/libndi.so.6");

  struct {
    const char* name;
    std::vector<std::string> paths;
    std::string version;  // empty: fails with message
    std::string message;
    const core::fixedError* cause;
  } cases[] = {
      {"nothing there", {absent, absent}, "", std::string(errNotInstalled.text), nullptr},
      {"absent skipped", {absent, complete}, "fake 6.0", "", nullptr},
      {"old, then complete", {old, complete}, "fake 6.0", "", nullptr},
      {"only old", {absent, old}, "", "couldn't open the NDI Runtime (" + old + "): it's older than NDI 5", &errTooOld},
      {"first failure kept",
       {old, garbage},
       "",
       "couldn't open the NDI Runtime (" + old + "): it's older than NDI 5",
       &errTooOld},
      {"not a library, then complete", {garbage, complete}, "fake 6.0", "", nullptr},
      {"a relative name is tried", {"libndi-nowhere.so.6", complete}, "fake 6.0", "", nullptr},
      {"won't start ends the search",
       {nostart, complete},
       "",
       "couldn't open the NDI Runtime (" + nostart + "): " + std::string(errNoStart.text),
       &errNoStart},
  };
  for (const auto& c : cases) {
    // A new Runtime for each case, since one that had loaded would keep answering with its version
    // whatever the next list held.
    Runtime r([&] { return c.paths; });
    auto got = r.find();
    if (!c.version.empty()) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().message;
      EXPECT_EQ(*got, c.version) << c.name;
      continue;
    }
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().message, c.message) << c.name;
    if (c.cause) { EXPECT_TRUE(is(got.error(), *c.cause)) << c.name; }
    EXPECT_FALSE(is(got.error(), errNoSource)) << c.name;
  }

  // A file that is not a library keeps the loader's own words after its path.
  Runtime r([&] { return std::vector{garbage}; });
  auto got = r.find();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().message.starts_with("couldn't open the NDI Runtime (" + garbage + "): "))
      << got.error().message;
  // The fixed words around the path, "couldn't open the NDI Runtime (" and "): ", come to 31 + 3 =
  // 34 characters, so anything longer means the loader's text is there.
  EXPECT_GT(got.error().message.size(), garbage.size() + 34);
}

// The same Runtime fails, then succeeds once the file has been put in place, which shows that each
// call after a failure searches again.
TEST_F(NDITest, FailureNotRememberedAndLoadedKept) {
  std::string later = path("later/libndi.so.6");
  Runtime r([&] { return std::vector{later}; });
  ASSERT_FALSE(r.find());
  place("complete", "later");
  EXPECT_EQ(r.find().value_or("failed"), "fake 6.0");
  fs::remove(later);  // loaded for good: no search again
  EXPECT_EQ(r.find().value_or("failed"), "fake 6.0");
}

TEST_F(NDITest, ProcessRuntimeFoundOnceInstalled) {
  setenv("NDI_RUNTIME_DIR_V6", path("six"));
  setenv("NDI_RUNTIME_DIR_V5", path("five"));
  // A runtime in one of these system folders would be found by the search and spoil the expected
  // failures.
  if (fs::exists(fs::path(LS_MULTIARCH_LIB_DIR) / "libndi.so.6") || fs::exists("/usr/lib/libndi.so.6") ||
      fs::exists("/usr/local/lib/libndi.so.6")) {
    GTEST_SKIP() << "an NDI runtime is installed on this machine";
  }
  ndiBinding& ndi = systemNDI();
  setenv("LUMASTRIDER_NDI_LIB", path("absent/libndi.so.6"));  // skipped: nothing there
  auto none = ndi.Load();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, errNotInstalled.text);

  // An incomplete runtime in the V6 folder, a complete one in the V5 folder.
  place("old", "six");
  auto old = ndi.Load();
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().message,
            "couldn't open the NDI Runtime (" + path("six/libndi.so.6") + "): it's older than NDI 5");
  // The V6 folder still holds the old variant, so this load has to get past that failure and reach
  // the second file name in the V5 folder.
  place("complete", "five", "libndi.so.5");
  EXPECT_EQ(ndi.Load().value_or("failed"), "fake 6.0");
  auto s = ndi.NewSender("Desk");
  ASSERT_TRUE(s) << s.error().message;
  EXPECT_TRUE((*s)->Name().ends_with(" (Desk)"));
}

TEST_F(NDITest, SenderCallsReachTheRuntime) {
  Runtime r([&] { return std::vector{place("complete", "rt")}; });
  setenv("LS_FAKE_NDI_WATCHERS", "3");
  auto s = r.source("Main Bowl");
  ASSERT_TRUE(s) << s.error().message;
  Sender& snd = **s;

  char host[256] = "";
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(snd.Name(), std::string(host) + " (Main Bowl)");
  EXPECT_EQ(snd.Connections(), 3);

  // 4 × 3 BGRA, first pixel 01 02 03 04.
  std::vector<uint8_t> frame(4 * 3 * 4, 0x80);
  frame[0] = 1, frame[1] = 2, frame[2] = 3, frame[3] = 4;
  // The stride is 4 pixels × 4 bytes = 16, so a whole frame is 3 × 16 = 48 bytes.
  snd.Send(frame, 4, 3, 16, 59.94);
  snd.Send(std::span(frame).first(frame.size() - 1), 4, 3, 16, 50);  // one byte short
  snd.Send(frame, 0, 3, 16, 50);
  snd.Send(frame, 4, 0, 16, 50);
  // A rate of 0 is still sent, as 50. Of the five calls only this one and the first get through,
  // hence the two lines.
  snd.Send(frame, 4, 3, 16, 0);
  auto got = lines("frames");
  ASSERT_EQ(got.size(), 2u);
  std::istringstream line(got[0]);
  std::string ns, x, y, cc, rate, stride, tc, first, crc, aspect, format;
  line >> ns >> x >> y >> cc >> rate >> stride >> tc >> first >> crc >> aspect >> format;
  EXPECT_EQ(x + " " + y + " " + cc + " " + rate + " " + stride, "4 3 BGRX 60000/1001 16");
  EXPECT_EQ(tc, std::to_string(std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(first, "01020304");
  EXPECT_EQ(aspect + " " + format, "1.3333 1");
  EXPECT_TRUE(got[1].find(" 50000/1000 ") != std::string::npos) << got[1];

  snd.Close();
  snd.Close();
  EXPECT_EQ(snd.Name(), "");
  EXPECT_EQ(snd.Connections(), 0);
  snd.Send(frame, 4, 3, 16, 50);
  EXPECT_EQ(lines("frames").size(), 2u);
  // Closing twice leaves a single destroy line.
  EXPECT_EQ(lines("calls"), (std::vector<std::string>{"create Main Bowl groups=none clock_video=0 clock_audio=0",
                                                      "destroy " + std::string(host) + " (Main Bowl)"}));
  s->reset();  // the destructor closes nothing more
  EXPECT_EQ(lines("calls").size(), 2u);
}

// One thread sends without pause while another closes the source. The count of frames taken after
// Close returns must not grow, which holds because sending and closing share the sender's mutex.
TEST_F(NDITest, CloseWhileTheClockSends) {
  Runtime r([&] { return std::vector{place("complete", "rt")}; });
  auto s = r.source("Desk");
  ASSERT_TRUE(s) << s.error().message;
  std::vector<uint8_t> frame(64 * 36 * 4, 7);
  std::atomic<int> sent = 0;
  std::atomic<bool> stop = false;
  std::thread clock([&] {
    while (!stop) (*s)->Send(frame, 64, 36, 256, 50), ++sent;
  });
  while (sent < 20) std::this_thread::yield();
  (*s)->Close();
  size_t atClose = lines("frames").size();
  // Waits for 50 more calls to finish, so the thread has certainly called Send on the closed
  // source before the final count.
  for (int more = sent + 50; sent < more;) std::this_thread::yield();
  stop = true;
  clock.join();
  // The counter goes up only after Send returns, so 20 counted calls made before Close mean at
  // least 20 lines.
  EXPECT_GE(atClose, 20u);
  EXPECT_EQ(lines("frames").size(), atClose);
  EXPECT_EQ(lines("calls").size(), 2u);
}

TEST_F(NDITest, RefusedSourceAndUnloadedRuntime) {
  Runtime r([&] { return std::vector{place("complete", "rt")}; });
  setenv("LS_FAKE_NDI_REFUSE", "Taken");
  auto s = r.source("Taken");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message, errNoSource.text);
  EXPECT_TRUE(is(s.error(), errNoSource));
  auto n = r.NewSender("Taken");
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().message, errNoSource.text);

  Runtime none([&] { return std::vector{path("absent/libndi.so.6")}; });
  auto m = none.NewSender("Desk");
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().message, errNotInstalled.text);
}

// Goes through the sink, which is given no stride; the logged 1280 is 320 × 4. Three frames are
// offered, but the second is one byte short and the third comes after the close, so a single line
// is logged.
TEST_F(NDITest, SinkSendsWholeRowsOfBGRA) {
  Runtime r([&] { return std::vector{place("complete", "rt")}; });
  auto s = r.NewSender("Desk");
  ASSERT_TRUE(s) << s.error().message;
  ndiSink sink(*s);
  std::vector<uint8_t> frame(320 * 180 * 4, 0);
  frame[0] = 0xff, frame[3] = 0xff;  // blue, opaque
  sink.send(frame, 320, 180, 50);
  sink.send(std::span(frame).first(frame.size() - 1), 320, 180, 50);
  sink.close();
  sink.send(frame, 320, 180, 50);
  EXPECT_EQ(sink.watchers(), 0);
  auto got = lines("frames");
  ASSERT_EQ(got.size(), 1u);
  // The search text starts after the time, which can't be predicted, and runs up to the first
  // pixel's four bytes, leaving the checksum out.
  EXPECT_NE(got[0].find(" 320 180 BGRX 50000/1000 1280 9223372036854775807 ff0000ff "), std::string::npos) << got[0];
  EXPECT_EQ(lines("calls").size(), 2u);
}

}  // namespace
}  // namespace playout::ndi
