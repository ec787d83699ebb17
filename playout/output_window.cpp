/*
 * Carries requests from any thread to the window's thread by posting to the host. open() stores
 * the request and openNow() later reads it, places the window and makes it if needed. hideNow(),
 * viewFailed() and a failed making clear the on flag and start the closed callback. The free
 * functions above the class's methods are plain calculations on a monitor list.
 */
#include "playout/output_window.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "app/diag.h"

namespace playout {

namespace {

// How long a request task waits for the window's thread to list the displays.
constexpr std::chrono::seconds kListWait{3};

}  // namespace

int64_t displayNumber(size_t position, const app::Monitor& m) {
  std::string name = m.name;
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (size_t at = name.rfind("DISPLAY"); at != std::string::npos) {
    std::string_view rest = std::string_view(name).substr(at + 7);
    int64_t n = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The number must fill the whole tail: "DISPLAY2x" at position 3 stops at the x and gives 4
    // from its position, as does a tail too large for 64 bits.
    if (ec == std::errc() && end == rest.data() + rest.size() && n > 0) return n;
  }
  return static_cast<int64_t>(position) + 1;
}

std::vector<PlayDisplay> displaysOf(const std::vector<app::Monitor>& monitors, int main) {
  std::vector<PlayDisplay> list;
  for (size_t i = 0; i < monitors.size(); ++i) {
    const app::Monitor& m = monitors[i];
    const int64_t id = displayNumber(i, m);
    list.push_back({.ID = id,
                    .Name = fmt::format("Display {}", id),
                    .W = m.rect.w,
                    .H = m.rect.h,
                    .X = m.rect.x,
                    .Y = m.rect.y,
                    .Main = m.primary,
                    .Control = static_cast<int>(i) == main,
                    .Scale = m.scale > 0 ? m.scale : 0});
  }
  return list;
}

app::Rect testWindowRect(app::Rect work) {
  // The centre is half the sum of the two edges, cut towards zero. With x -1921 and width 1920 the
  // sum is -1922, the centre -961, and a 960 wide window starts at -1441.
  const int cx = (work.x + work.x + work.w) / 2, cy = (work.y + work.y + work.h) / 2;
  const bool large = work.w > 2600;
  const int w = large ? 1920 : 960, h = large ? 1080 : 540;
  return {cx - w / 2, cy - h / 2, w, h};
}

app::OutputSpec outputPlace(const outputRequest& r, const std::vector<app::Monitor>& monitors, int main) {
  if (!r.windowed) {
    for (size_t i = 0; i < monitors.size(); ++i) {
      if (displayNumber(i, monitors[i]) == r.display) return {monitors[i].rect, true, r.url};
    }
  }
  // A main position outside the list falls back to the first monitor; with no monitors at all a
  // fixed 960 × 540 area is used.
  if (main < 0 || main >= static_cast<int>(monitors.size())) main = 0;
  const app::Rect work = monitors.empty() ? app::Rect{0, 0, 960, 540} : monitors[main].work;
  return {testWindowRect(work), false, r.url};
}

outputWindow::outputWindow(std::function<app::UiHost&()> host, std::function<void()> closed)
    : host_(std::move(host)), closed_(std::move(closed)) {}

std::vector<PlayDisplay> outputWindow::listDisplays() {
  std::lock_guard one(listMu_);
  app::UiHost& host = host_();
  if (!host.exists()) return {};
  // Shared with the posted call, which may outlive a wait that gave up.
  struct listing {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::vector<app::Monitor> monitors;
    int main = -1;
  };
  auto l = std::make_shared<listing>();
  // The host is asked before the lock is taken, so the waiting thread is never held up on the
  // mutex by those calls.
  host.post([l, &host] {
    auto monitors = host.monitors();
    int main = host.mainMonitor();
    std::lock_guard lock(l->mu);
    l->monitors = std::move(monitors);
    l->main = main;
    l->done = true;
    l->cv.notify_all();
  });
  std::unique_lock lock(l->mu);
  // The predicate covers an answer that arrives before the wait begins. After three seconds the
  // list comes back empty, the same as without a main window.
  if (!l->cv.wait_for(lock, kListWait, [&] { return l->done; })) return {};
  return displaysOf(l->monitors, l->main);
}

core::Result<> outputWindow::open(int64_t display, bool windowed, const std::string& url) {
  app::UiHost& host = host_();
  if (!host.exists()) return core::fail("this copy of the app can't open a player window of its own");
  {
    // One request is kept, so two quick opens both make openNow() show the later one.
    std::lock_guard lock(requestMu_);
    request_ = {display, windowed, url};
  }
  // Set before the post: set afterwards, it could overwrite the false stored by an openNow() that
  // had already failed.
  on_ = true;
  host.post([this] { openNow(); });
  return {};
}

void outputWindow::hide() {
  host_().post([this] { hideNow(); });
}

void outputWindow::openNow() {
  app::UiHost& host = host_();
  outputRequest r;
  {
    std::lock_guard lock(requestMu_);
    r = request_;
  }
  const app::OutputSpec spec = outputPlace(r, host.monitors(), host.mainMonitor());
  if (!made_) {
    auto made = host.makeOutput(std::string(kOutputTitle), {
                                                               .closeRequested = [this] { hideNow(); },
                                                               .viewFailed = [this] { viewFailed(); },
                                                           });
    if (!made) {
      if (made.error().stage == app::HostError::view)
        app::logf(app::kErr, "Playout: WebKitGTK didn't start in the player window");
      else app::logf(app::kErr, "Playout: couldn't make the player window: {}", made.error().message);
      on_ = false;
      closedTask();
      return;
    }
    made_ = true;
  }
  host.showOutput(spec);
  // Set again because a hide posted earlier may have run after open() and cleared it.
  on_ = true;
  host.keepAwake(true);
}

void outputWindow::hideNow() {
  app::UiHost& host = host_();
  if (made_) host.hideOutput();
  host.keepAwake(false);
  // The exchange lets one hide per showing report the close; a second hide finds the flag already
  // false.
  if (on_.exchange(false)) closedTask();
}

void outputWindow::viewFailed() {
  app::logf(app::kErr, "Playout: WebKitGTK didn't start in the player window");
  app::UiHost& host = host_();
  host.dropOutput();
  // Makes the next openNow() build a new window instead of showing the dropped one.
  made_ = false;
  host.keepAwake(false);
  on_ = false;
  closedTask();
}

void outputWindow::closedTask() {
  // The thread gets its own copy of the callback and is detached, so the window's thread doesn't
  // wait for it.
  if (closed_) std::thread(closed_).detach();
}

}  // namespace playout
