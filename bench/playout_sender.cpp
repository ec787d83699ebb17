// The sender at 1920 × 1080 and 50 fps for 60 s with four real decoders (on air, the
// next item, two cues; a cue pressed at 20 s and 40 s, 0.5 s fades) into an output that
// only notes when each frame came, beside a bare deadline loop on its own thread in the
// same run. Goals: phase error p99 below 1 ms, no late frame, frame buffers made stop
// growing after warm-up.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "core/proc.h"
#include "playout/controller.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr int64_t kPeriod = 20'000'000;
constexpr auto kRun = 60s;

nanoseconds now() { return playout::systemClock().now(); }

class timingSink : public playout::frameSink {
 public:
  std::mutex mu;
  std::vector<int64_t> at;
  void close() override {}
  void send(std::span<const uint8_t>, int, int, double) override {
    std::lock_guard lock(mu);
    at.push_back(now().count());
  }
  int64_t watchers() override { return 0; }
};

// How far each tick came after its place on the grid of periods, in ms, from the
// earliest one.
std::vector<double> phaseErrors(const std::vector<int64_t>& at) {
  int64_t base = INT64_MAX;
  for (size_t n = 0; n < at.size(); ++n) base = std::min(base, at[n] - int64_t(n) * kPeriod);
  std::vector<double> e;
  for (size_t n = 0; n < at.size(); ++n) e.push_back(double(at[n] - int64_t(n) * kPeriod - base) / 1e6);
  std::ranges::sort(e);
  return e;
}

double p99(const std::vector<double>& sorted) { return sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100]; }

void makeClip(const fs::path& out, const char* source) {
  core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", out.string()}},
                  {.onStderr = [](std::string_view) {}});
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "bench-sender-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const fs::path cache = *playout::playCacheDir();
  fs::create_directories(cache);
  const std::string keyA = "aaaaaaaaaaaaaaaaaaaaaaaa", keyB = "bbbbbbbbbbbbbbbbbbbbbbbb";
  makeClip(cache / (keyA + ".mp4"), "testsrc2=s=1920x1080:r=50:d=6");
  makeClip(cache / (keyB + ".mp4"), "mandelbrot=s=1920x1080:r=50,trim=duration=6");

  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'a')};
  playout::controller c(application);
  std::shared_ptr<playout::framePool> pool;
  std::mutex poolMu;
  c.snd.startDec = [&](const std::string& ffmpeg, const std::string& path, int w, int h, bool hold,
                       std::shared_ptr<playout::framePool> p, double fps) {
    {
      std::lock_guard lock(poolMu);
      pool = p;
    }
    return playout::startDecoder(ffmpeg, path, w, h, hold, std::move(p), fps);
  };
  {
    std::lock_guard lock(c.mu);
    c.show.Output = {.W = 1920, .H = 1080, .FPS = 50, .Fade = 0.5};
    c.show.Loop = {playout::PlayClip{.ID = "a", .Name = "A"}, playout::PlayClip{.ID = "b", .Name = "B"}};
    c.show.Cues = {playout::PlayClip{.ID = "x", .Name = "X", .Mode = "once"},
                   playout::PlayClip{.ID = "y", .Name = "Y", .Mode = "once"}};
    for (auto [id, key] : {std::pair{"a", keyA}, {"b", keyB}, {"x", keyA}, {"y", keyB}})
      c.prep[id] = {.Key = key, .Status = "ready", .Progress = 1, .Duration = 6};
    c.bump();
  }

  // The bare loop: the same deadline arithmetic with nothing to do.
  std::vector<int64_t> bare;
  std::jthread loop([&](std::stop_token stop) {
    playout::clockPriority();
    const auto t0 = now();
    for (int64_t n = 0; !stop.stop_requested(); ++n) {
      const auto deadline = t0 + nanoseconds(n * kPeriod);
      if (auto r = deadline - now(); r > 0ns && !playout::systemClock().sleep(r, stop)) break;
      bare.push_back(now().count());
    }
  });

  auto sink = std::make_shared<timingSink>();
  c.snd.setSink("ndi", sink, "bench");
  std::this_thread::sleep_for(20s);
  (void)c.goCmd(R"({"kind":"cue","id":"x"})");
  std::this_thread::sleep_for(10s);
  std::size_t madeWarm;  // after a loop switch, a cue and their fades
  {
    std::lock_guard lock(poolMu);
    madeWarm = pool->made();
  }
  std::this_thread::sleep_for(10s);
  (void)c.goCmd(R"({"kind":"cue","id":"y"})");
  std::this_thread::sleep_for(kRun - 40s);
  playout::sendInfo info;
  {
    std::lock_guard lock(c.mu);
    info = c.snd.info();
  }
  c.snd.setSink("ndi", nullptr);
  loop.request_stop();
  loop.join();

  std::vector<int64_t> at;
  {
    std::lock_guard lock(sink->mu);
    at = sink->at;
  }
  const auto ours = phaseErrors(at), plain = phaseErrors(bare);
  std::printf("frames sent: %zu in %lld s (%.2f fps), late: %lld, decoders: %lld\n", at.size(), (long long)(kRun / 1s),
              info.FPS, (long long)info.Late, (long long)info.Decoders);
  std::printf("phase error p99: sender %.3f ms (max %.3f), bare deadline loop %.3f ms (max %.3f) (goal: below 1 ms)\n",
              p99(ours), ours.empty() ? 0 : ours.back(), p99(plain), plain.empty() ? 0 : plain.back());
  std::printf("frame buffers made: %zu after 30 s, %zu after 60 s (goal: no growth)\n", madeWarm, pool->made());
  if (!info.LastError.empty()) std::printf("last error: %s\n", info.LastError.c_str());
  fs::remove_all(dir);
  return 0;
}
