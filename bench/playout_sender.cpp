// The sender at 1920 × 1080 and 50 fps with four real decoders (on air, the next item,
// two cues; a cue pressed a third and two thirds into each run, 0.5 s fades) into an
// output that only notes when each frame came, beside a bare deadline loop on its own
// thread. Two runs of LS_BENCH_SECONDS (default 60) on a 4000-clip show, one quiet and
// one with six clients asking for the state document back to back, as polling pages do.
// Goals: 50.0 fps; phase error p99 at most 1.5 × the bare loop's in the same run; no
// late frame the bare loop did not also have; the same figures with polling as without.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "app/env.h"
#include "core/clock.h"
#include "core/proc.h"
#include "playout/clock.h"
#include "playout/controller.h"
#include "playout/state_access.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr int64_t kPeriod = 20'000'000;
constexpr int kClips = 4000;
constexpr int kPollers = 6;

nanoseconds now() { return core::systemClock().steady(); }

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
// earliest one; sorted.
std::vector<double> phaseErrors(const std::vector<int64_t>& at) {
  int64_t base = INT64_MAX;
  for (size_t n = 0; n < at.size(); ++n) base = std::min(base, at[n] - int64_t(n) * kPeriod);
  std::vector<double> e;
  for (size_t n = 0; n < at.size(); ++n) e.push_back(double(at[n] - int64_t(n) * kPeriod - base) / 1e6);
  std::ranges::sort(e);
  return e;
}

double p99(const std::vector<double>& sorted) { return sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100]; }

// Gaps between sends longer than 1.5 periods.
int longGaps(const std::vector<int64_t>& at) {
  int n = 0;
  for (size_t i = 1; i < at.size(); ++i) n += at[i] - at[i - 1] > kPeriod * 3 / 2;
  return n;
}

void makeClip(const fs::path& out, const char* source) {
  core::proc::run({{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", out.string()}},
                  {.onStderr = [](std::string_view) {}});
}

struct figures {
  double fps = 0;
  int64_t late = 0;
  std::vector<double> ours, bare;
  int oursGaps = 0, bareGaps = 0;
  int64_t answers = 0;
  double answerMs = 0;
};

figures runOnce(playout::controller& c, std::chrono::seconds length, bool polling) {
  std::vector<int64_t> bare;
  std::jthread loop([&](std::stop_token stop) {
    playout::clockPriority();
    const auto t0 = now();
    for (int64_t n = 0; !stop.stop_requested(); ++n) {
      if (!core::systemClock().sleepUntil(t0 + nanoseconds(n * kPeriod), stop)) break;
      bare.push_back(now().count());
    }
  });
  std::atomic<int64_t> answers{0}, answerNs{0};
  std::vector<std::jthread> pollers;
  for (int i = 0; polling && i < kPollers; ++i) {
    pollers.emplace_back([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        const auto t0 = now();
        auto text = core::json::dump(c.state());
        answerNs += (now() - t0).count();
        ++answers;
      }
    });
  }

  auto sink = std::make_shared<timingSink>();
  c.frames().setSink("ndi", sink, "bench");
  std::this_thread::sleep_for(length / 3);
  (void)c.goCmd(R"({"kind":"cue","id":"x"})");
  std::this_thread::sleep_for(length / 3);
  (void)c.goCmd(R"({"kind":"cue","id":"y"})");
  std::this_thread::sleep_for(length - 2 * (length / 3));
  const playout::sendInfo info = c.frames().info();
  c.frames().setSink("ndi", nullptr);
  pollers.clear();
  loop.request_stop();
  loop.join();

  figures f{.fps = info.FPS, .late = info.Late};
  {
    std::lock_guard lock(sink->mu);
    f.ours = phaseErrors(sink->at);
    f.oursGaps = longGaps(sink->at);
  }
  f.bare = phaseErrors(bare);
  f.bareGaps = longGaps(bare);
  f.answers = answers;
  f.answerMs = answers ? double(answerNs) / double(answers.load()) / 1e6 : 0;
  return f;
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
  const std::string seconds = app::envValue("LS_BENCH_SECONDS");
  const std::chrono::seconds length(seconds.empty() ? 60 : std::max(6, std::atoi(seconds.c_str())));

  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'a')};
  playout::controller c(application);
  playout::testing::edit(c, [&](playout::liveState& s, playout::PlayShow& show) {
    show.Ribbons = {{"Screen", 1920, 1080, 0, 0}};
    show.Output = {.W = 1920, .H = 1080, .FPS = 50, .Fade = 0.5};
    for (int i = 0; i < kClips; ++i) {
      const std::string id = "c" + std::to_string(i);
      show.Loop.push_back(
          {.ID = id, .Name = "Clip " + std::to_string(i), .Files = {{"Screen", "/clips/" + id + ".mp4"}}});
      s.prep[id] = {.Key = i % 2 ? keyB : keyA, .Status = "ready", .Progress = 1, .Duration = 6};
    }
    show.Cues = {{.ID = "x", .Name = "X", .Mode = "once"}, {.ID = "y", .Name = "Y", .Mode = "once"}};
    s.prep["x"] = {.Key = keyA, .Status = "ready", .Progress = 1, .Duration = 6};
    s.prep["y"] = {.Key = keyB, .Status = "ready", .Progress = 1, .Duration = 6};
  });

  std::printf("%d clips, %lld s a run, %d pollers in the second\n", kClips, (long long)length.count(), kPollers);
  for (bool polling : {false, true}) {
    const figures f = runOnce(c, length, polling);
    std::printf("%s: %.2f fps, late %lld, gaps over 30 ms: sender %d, bare loop %d\n", polling ? "polling" : "quiet  ",
                f.fps, (long long)f.late, f.oursGaps, f.bareGaps);
    std::printf(
        "  phase error p99: sender %.3f ms (max %.3f), bare loop %.3f ms (max %.3f), ratio %.2f (goal: at most "
        "1.5)\n",
        p99(f.ours), f.ours.empty() ? 0 : f.ours.back(), p99(f.bare), f.bare.empty() ? 0 : f.bare.back(),
        p99(f.bare) > 0 ? p99(f.ours) / p99(f.bare) : 0);
    if (polling) std::printf("  state answers: %lld, %.2f ms each\n", (long long)f.answers, f.answerMs);
  }
  fs::remove_all(dir);
  return 0;
}
