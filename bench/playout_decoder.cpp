// One clip decoder of the sender against plain ffmpeg decoding the same 10 s
// 1920 × 1080 50 fps clip to a pipe, taking turns: the decoder should reach at least
// 0.9 × its frame rate, so the time ratio should be at most 1 ÷ 0.9.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/proc.h"
#include "playout/decoder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kW = 1920, kH = 1080;

struct Fixture {
  fs::path dir;
  std::string clip;
  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-decoder-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    clip = (dir / "clip.mp4").string();
    core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=50:d=10", "-c:v",
                      "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}},
                    {.onStderr = [](std::string_view) {}});
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

double ours = 0, plain = 0;  // seconds per round

// One decode through the sender's decoder, every frame taken; the frame count.
int64_t decodeOurs(const std::string& clip, const std::shared_ptr<playout::framePool>& pool) {
  auto d = playout::startDecoder("ffmpeg", clip, kW, kH, false, pool, 50);
  playout::frame buf;
  int64_t frames = 0;
  while (d->receive(buf, 10s) == playout::frameQueue::got::frame) {
    ++frames;
    pool->put(std::move(buf));
  }
  d->close();
  return frames;
}

// The decoder's own arguments, read a whole frame at a time and thrown away.
bool decodePlain(const std::string& clip) {
  std::vector<std::string> argv{
      "ffmpeg", "-hide_banner", "-nostdin", "-v",    "error", "-threads", "4",
      "-i",     clip,           "-map",     "0:v:0", "-an",   "-vf",      "fps=50,scale=1920:1080,format=bgra",
      "-f",     "rawvideo",     "-pix_fmt", "bgra",  "pipe:1"};
  std::vector<uint8_t> buf(std::size_t(kW) * kH * 4);
  auto reader = [&](int fd) {
    for (;;) {
      std::size_t got = 0;
      while (got < buf.size()) {
        ssize_t r = ::read(fd, buf.data() + got, buf.size() - got);
        if (r <= 0) return;
        got += std::size_t(r);
      }
    }
  };
  auto r = core::proc::run({argv}, {.reader = reader, .onStderr = [](std::string_view) {}});
  return r && r->ok();
}

void BM_DecoderVsPlain(benchmark::State& state) {
  auto& f = fixture();
  auto pool = std::make_shared<playout::framePool>(std::size_t(kW) * kH * 4);
  using clock = std::chrono::steady_clock;
  int64_t round = 0;
  // The two alternate, each going first in turn, so that a busy machine weighs on both alike.
  for (auto _ : state) {
    const bool plainFirst = round++ % 2 == 0;
    auto t0 = clock::now();
    if (plainFirst && !decodePlain(f.clip)) return state.SkipWithError("ffmpeg failed");
    auto t1 = clock::now();
    if (decodeOurs(f.clip, pool) != 500) return state.SkipWithError("the decoder gave the wrong number of frames");
    auto t2 = clock::now();
    if (!plainFirst && !decodePlain(f.clip)) return state.SkipWithError("ffmpeg failed");
    auto t3 = clock::now();
    ours += std::chrono::duration<double>(t2 - t1).count();
    plain += std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count();
  }
  ours /= double(state.iterations());
  plain /= double(state.iterations());
  state.counters["ours_s"] = ours;
  state.counters["plain_s"] = plain;
}

BENCHMARK(BM_DecoderVsPlain)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (ours > 0 && plain > 0) std::printf("decoder / plain ffmpeg: %.3f (goal: at most %.2f)\n", ours / plain, 1 / 0.9);
  benchmark::Shutdown();
}
