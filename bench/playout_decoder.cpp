// One clip decoder of the sender against plain ffmpeg decoding the same 10 s
// 1920 × 1080 50 fps clip to a pipe: the decoder should reach at least 0.9 × its frame
// rate, so the time ratio should be at most 1 ÷ 0.9.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "bench/ratio.h"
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

void BM_Decoder(benchmark::State& state) {
  auto& f = fixture();
  auto pool = std::make_shared<playout::framePool>(std::size_t(kW) * kH * 4);
  int64_t frames = 0;
  for (auto _ : state) {
    auto d = playout::startDecoder("ffmpeg", f.clip, kW, kH, false, pool, 50);
    playout::frame buf;
    while (d->receive(buf, 10s) == playout::frameQueue::got::frame) {
      ++frames;
      pool->put(std::move(buf));
    }
    d->close();
  }
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}

// The decoder's own arguments, read a whole frame at a time and thrown away.
void BM_PlainFFmpeg(benchmark::State& state) {
  auto& f = fixture();
  std::vector<std::string> argv{
      "ffmpeg", "-hide_banner", "-nostdin", "-v",    "error", "-threads", "4",
      "-i",     f.clip,         "-map",     "0:v:0", "-an",   "-vf",      "fps=50,scale=1920:1080,format=bgra",
      "-f",     "rawvideo",     "-pix_fmt", "bgra",  "pipe:1"};
  std::vector<uint8_t> buf(std::size_t(kW) * kH * 4);
  for (auto _ : state) {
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
    if (!r || !r->ok()) state.SkipWithError("ffmpeg failed");
  }
}

BENCHMARK(BM_Decoder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainFFmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runRatio(argc, argv, "BM_Decoder", "BM_PlainFFmpeg", "decoder / plain ffmpeg", 1 / 0.9);
}
