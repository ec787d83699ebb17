// The state document's answer time at 1000, 4000 and 8000 clips, each size in turn for
// several rounds. Goal: growing no faster than the show (8000 at most 2.5 × 4000).
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "core/clock.h"
#include "playout/controller.h"
#include "playout/state_access.h"

namespace {

namespace fs = std::filesystem;

// Gives every clip both a loop entry and a prep entry under the same id, marked ready by hand, so
// the state document has its full size without any encoding.
void fill(playout::controller& c, int clips) {
  playout::testing::edit(c, [&](playout::liveState& s, playout::PlayShow& show) {
    show.Ribbons = {{"Screen", 1920, 1080, 0, 0}};
    show.Output = {.W = 1920, .H = 1080, .FPS = 50};
    for (int i = 0; i < clips; ++i) {
      const std::string id = "c" + std::to_string(i);
      show.Loop.push_back(
          {.ID = id, .Name = "Clip " + std::to_string(i), .Files = {{"Screen", "/clips/" + id + ".mp4"}}});
      s.prep[id] = {.Key = "0123456789abcdef01234567", .Status = "ready", .Progress = 1, .Duration = 6};
    }
  });
}

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "bench-state-XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // Declared before the map of controllers, which are built from it, so it outlives them.
  app::app application{"ffmpeg", "ffmpeg", std::string(32, 'a')};
  const std::vector<int> sizes{1000, 4000, 8000};
  std::map<int, std::unique_ptr<playout::controller>> made;
  for (int n : sizes) {
    made[n] = std::make_unique<playout::controller>(application);
    fill(*made[n], n);
  }
  auto& clock = core::systemClock();
  std::map<int, std::vector<double>> ms;
  for (int round = 0; round < 7; ++round) {
    // The sizes take turns within a round, so a slow spell of the machine falls on all three
    // rather than on one.
    for (int n : sizes) {
      const auto t0 = clock.steady();
      // Building the document and turning it into text are both timed; freeing the text is not, as
      // it happens after the clock is read.
      auto text = core::json::dump(made[n]->state());
      ms[n].push_back(std::chrono::duration<double, std::milli>(clock.steady() - t0).count());
    }
  }
  for (int n : sizes) {
    auto& v = ms[n];
    // Sorting in place also serves the last line, which picks its medians by index.
    std::ranges::sort(v);
    std::printf("%5d clips: min %.2f / median %.2f / max %.2f ms\n", n, v.front(), v[v.size() / 2], v.back());
  }
  // Index 3 is the middle of 7 sorted rounds and must change with their number: 9 rounds would
  // need 4. Linear growth gives about 2.0 and quadratic about 4.0, so 2.5 tells them apart.
  std::printf("8000 ÷ 4000 (medians): %.2f (goal: at most 2.5)\n", ms[8000][3] / ms[4000][3]);
  fs::remove_all(dir);
  return 0;
}
