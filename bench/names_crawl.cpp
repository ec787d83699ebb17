// A names crawl on the widest H.264 board (13408 × 80, a 2000 px strip looping at
// 2000 px/s: 50 frames) through the frame pipe, against plain ffmpeg encoding the same
// raw frames from a file with the same arguments.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "bench/alternate.h"
#include "design/frame_pipe.h"
#include "design/names.h"
#include "design/names_plan.h"

namespace {

namespace fs = std::filesystem;

// One frame is W × H × 3 = 3,217,920 bytes, so the 50 raw frames take about 161 MB of temporary
// space. The strip's S × H pixels have four bytes each, 640,000 in all.
constexpr int64_t W = 13408, H = 80, S = 2000;

struct Fixture {
  fs::path dir;
  // The strip, background and plan are initialised before the constructor body runs, which draws
  // into the first two and takes the frame count from the third.
  design::namesStrip strip{S, H, std::vector<uint8_t>(size_t(S* H) * 4)};
  std::vector<uint8_t> background = std::vector<uint8_t>(size_t(W * H) * 3);
  design::namesPlan plan = design::planNames(S, W, true, 2000).value();
  std::string raw;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench-names-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    // Names: opaque letters on clear ground with soft edges, as the page draws them.
    for (int64_t y = 0; y < H; ++y)
      for (int64_t x = 0; x < S; ++x) {
        uint8_t* p = strip.pix.data() + (y * S + x) * 4;
        // Slanted bars that repeat every 7 steps of 3 px and shift by one step every 4 rows: 9 px
        // opaque, 3 px half clear, 9 px clear.
        const int phase = int((x / 3 + y / 4) % 7);
        const uint8_t a = phase < 3 ? 255 : phase == 3 ? 128 : 0;
        // Colours are premultiplied by alpha: at x = 9, y = 0 the phase is 3, so a is 128 and the
        // pixel becomes 100, 90, 20, 128.
        p[0] = uint8_t(a * 200 / 255), p[1] = uint8_t(a * 180 / 255), p[2] = uint8_t(a * 40 / 255), p[3] = a;
      }
    // The largest value is 96 + 60 = 156, so the sum never wraps in a byte.
    for (size_t i = 0; i < background.size(); ++i) background[i] = uint8_t(i / 3 % 97 + (i % 3) * 30);
    raw = (dir / "frames.rgb").string();
    std::ofstream out(raw, std::ios::binary);
    std::vector<uint8_t> frame(background.size());
    for (int64_t i = 0; i < plan.frames; ++i) {
      // The timed job below makes the same call with the same offsets, so both encoders get
      // identical pictures; here the drawing is done before any timing starts.
      design::fillNames(frame, background, strip, W, plan.offset(i), true);
      out.write(reinterpret_cast<const char*>(frame.data()), std::streamsize(frame.size()));
    }
  }
  ~Fixture() { fs::remove_all(dir); }
};

bench::Alternation timing;

void BM_NamesVsPlain(benchmark::State& state) {
  static Fixture f;
  // Raw video has no header, so its pixel format, size and rate must stand before -i, where ffmpeg
  // applies them to the input.
  std::vector<std::string> argv{"ffmpeg", "-hide_banner", "-nostdin", "-y",           "-v", "error",
                                "-f",     "rawvideo",     "-pix_fmt", "rgb24",        "-s", fmt::format("{}x{}", W, H),
                                "-r",     "50",           "-i",       "file:" + f.raw};
  // Both sides take their encoder arguments from namesOutputArgs and differ only in the file name,
  // which keeps the ratio about the pipe and the drawing.
  auto out = design::namesOutputArgs(W, (f.dir / "plain.mov").string());
  argv.insert(argv.end(), out.begin(), out.end());
  timing.run(
      state,
      [&]() -> std::string {
        auto made = design::pipeFramesTo(
            {}, "ffmpeg", int(W), int(H), f.plan.frames,
            [&](int64_t i, std::vector<uint8_t>& frame) {
              design::fillNames(frame, f.background, f.strip, W, f.plan.offset(i), true);
            },
            design::namesOutputArgs(W, (f.dir / "ours.mov").string()));
        return made ? "" : made.error().message;
      },
      [&] { return bench::runPlain(argv); });
}

BENCHMARK(BM_NamesVsPlain)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runAndPrint(argc, argv, timing, "Names crawl", 1.1); }
