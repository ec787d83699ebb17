// Decoders on a real prepared clip, and the pool and error writer they rely on.
#include "playout/decoder.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/proc.h"
#include "core/text.h"

namespace playout {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using got = frameQueue::got;

// Must match the testsrc size that clip() asks for; a frame is then 320 × 180 × 4 = 230400 bytes.
constexpr int kW = 320, kH = 180;
constexpr std::size_t kSize = kW * kH * 4;

// Processes whose parent is this test.
int children() {
  // An ended child that nobody has waited for still has its /proc entry, so a result of 0 also
  // shows that the children were reaped.
  int n = 0;
  DIR* dir = ::opendir("/proc");
  while (dirent* e = ::readdir(dir)) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    // Entries that are no process, and processes that have just gone, yield no line here.
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // The program name stands in parentheses and may hold spaces or ')' itself, so the fields are
    // read from two characters after the last ')': "7 (a) b) S 42" gives state S and parent 42.
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid = 0;
    rest >> state >> ppid;
    n += ppid == ::getpid();
  }
  ::closedir(dir);
  return n;
}

// A 2 s clip at 50 fps, made once for the whole suite.
const std::string& clip() {
  // The static runs the lambda on the first call only; the process id in the name keeps test
  // programs running side by side apart.
  static const std::string path = [] {
    auto p = (stdfs::temp_directory_path() / ("ls-decoder-" + std::to_string(::getpid()) + ".mp4")).string();
    auto r =
        core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=50:duration=2",
                          "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", p}},
                        {.onStderr = [](std::string_view) {}});
    // EXPECT, because ASSERT returns without a value and this lambda has to return the path.
    EXPECT_TRUE(r && r->ok());
    return p;
  }();
  return path;
}

struct removeClip : ::testing::Environment {
  void TearDown() override { stdfs::remove(clip()); }
};
// Registered before main runs; GoogleTest then owns the object and deletes it.
const auto* env = ::testing::AddGlobalTestEnvironment(new removeClip);

// Receives until the queue closes, failing after 20 s.
int drain(decoder& d) {
  int n = 0;
  frame f;
  // Waits in steps of 1 s, so a queue that stays open without frames still reaches the deadline.
  for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
    switch (d.frames.receive(f, 1s)) {
      case got::frame: ++n; break;
      case got::closed: return n;
      case got::none: break;
    }
  }
  ADD_FAILURE() << "the queue never closed";
  return n;
}

TEST(Decoder, DeliversEveryFrameThenEnds) {
  auto pool = std::make_shared<framePool>(kSize);
  auto d = startDecoder("ffmpeg", clip(), kW, kH, false, pool, 50);
  frame first;
  ASSERT_EQ(d->frames.receive(first, 10s), got::frame);
  ASSERT_EQ(first.size(), kSize);
  EXPECT_NE(first, frame(kSize, 0));
  EXPECT_EQ(first[3], 255);  // opaque alpha in the fourth byte of a pixel
  // 2 s at 50 fps is 100 frames, the first of which was taken above.
  EXPECT_EQ(1 + drain(*d), 100);
  EXPECT_EQ(d->error(), std::nullopt);
  EXPECT_EQ(children(), 0);
  d->close();  // after the end too
}

TEST(Decoder, MissingFileKeepsFfmpegsMessage) {
  auto d = startDecoder("ffmpeg", "/nonexistent/clip.mp4", kW, kH, false, std::make_shared<framePool>(kSize), 50);
  EXPECT_EQ(drain(*d), 0);
  // Read after the drain, since a failure to start shows once the queue has closed.
  ASSERT_TRUE(d->error());
  EXPECT_THAT(*d->error(), ::testing::HasSubstr("No such file or directory"));
  EXPECT_EQ(d->error(), core::jsTrim(*d->error()));
}

TEST(Decoder, MissingProgramIsTheError) {
  auto d = startDecoder("/nonexistent/ffmpeg", clip(), kW, kH, false, std::make_shared<framePool>(kSize), 50);
  EXPECT_EQ(drain(*d), 0);
  EXPECT_TRUE(d->error());
}

TEST(Decoder, HeldFileRepeatsAndWaitsForTheSender) {
  auto d = startDecoder("ffmpeg", clip(), kW, kH, true, std::make_shared<framePool>(kSize), 50);
  frame f;
  // 150 frames are more than the 100 in the clip, so the file has to start over at least once.
  for (int i = 0; i < 150; ++i) ASSERT_EQ(d->frames.receive(f, 10s), got::frame) << i;
  // Nobody receives meanwhile, so the one-place queue stays full and the reader has to wait
  // without giving up.
  std::this_thread::sleep_for(5s);
  EXPECT_EQ(d->frames.receive(f, 1s), got::frame);
  EXPECT_EQ(d->frames.receive(f, 1s), got::frame);
  d->close();
  drain(*d);
  EXPECT_EQ(d->error(), std::nullopt);
  EXPECT_EQ(children(), 0);
}

TEST(Decoder, CloseAtAnyMomentLeavesNoChild) {
  // The delays reach from before the first frame may exist to well into playing, and two threads
  // close at once.
  for (auto delay : {0ms, 1ms, 5ms, 20ms, 200ms}) {
    auto d = startDecoder("ffmpeg", clip(), kW, kH, true, std::make_shared<framePool>(kSize), 50);
    std::this_thread::sleep_for(delay);
    std::jthread other([&] { d->close(); });
    d->close();
    other.join();
    drain(*d);
    EXPECT_EQ(d->error(), std::nullopt) << delay.count();
    EXPECT_EQ(children(), 0) << delay.count();
  }
  closeDecoder(nullptr);
}

TEST(FramePool, RecyclesOnlyFittingBuffersUpToTheLimit) {
  framePool pool(16);
  frame wrong(8);
  pool.put(std::move(wrong));
  EXPECT_EQ(pool.get().size(), 16u);

  // Spares carry 0xAB; a new buffer is all zeros.
  std::vector<const std::uint8_t*> kept;
  // One put more than the pool keeps: 25 buffers for 24 places.
  for (std::size_t i = 0; i < framePool::maxSpares + 1; ++i) {
    frame f(16, 0xAB);
    // Moving a vector keeps its storage, so the address identifies the buffer; spares come back in
    // the order they were put.
    kept.push_back(f.data());
    pool.put(std::move(f));
  }
  std::vector<frame> back;
  for (std::size_t i = 0; i < framePool::maxSpares; ++i) {
    back.push_back(pool.get());
    EXPECT_EQ(back.back().data(), kept[i]);
  }
  EXPECT_EQ(pool.get(), frame(16, 0));  // the 25th spare was dropped
}

}  // namespace
}  // namespace playout
