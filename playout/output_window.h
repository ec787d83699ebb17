// The output window on a display: the displays offered to the desk, the request that
// opens the window, its on flag and its hiding. Requests come from request tasks; the
// window itself is made, moved and hidden only on the main window's thread, through
// the host of the main window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/window.h"
#include "core/result.h"
#include "playout/display.h"

namespace playout {

inline constexpr std::string_view kOutputTitle = "Lumastrider output";

// Returns the display's number: what follows the last "DISPLAY" in its name (in
// capitals) when that is a number above 0, else its position + 1.
int64_t displayNumber(size_t position, const app::Monitor& m);

// Returns the displays for the desk; main is the position of the main window's display.
std::vector<PlayDisplay> displaysOf(const std::vector<app::Monitor>& monitors, int main);

// Returns the test window's rectangle, centred on a work area: 1920 × 1080 on one wider
// than 2600 pixels, else 960 × 540.
app::Rect testWindowRect(app::Rect work);

// What the desk asked for last.
struct outputRequest {
  int64_t display = 0;
  bool windowed = false;
  std::string url;
};

// Returns where the window goes: the whole requested display, or a test window on the
// main window's display when windowed or when that display has gone.
app::OutputSpec outputPlace(const outputRequest& r, const std::vector<app::Monitor>& monitors, int main);

class outputWindow {
 public:
  // host gives the main window's host (a NullHost without one); closed runs on a task of
  // its own whenever the window stops showing.
  outputWindow(std::function<app::UiHost&()> host, std::function<void()> closed);
  outputWindow(const outputWindow&) = delete;
  outputWindow& operator=(const outputWindow&) = delete;

  // Request side, any thread.
  // Returns the displays, asked on the window's thread; none without the main window.
  std::vector<PlayDisplay> listDisplays();
  // Stores the request, sets the on flag and has the window opened a moment later.
  core::Result<> open(int64_t display, bool windowed, const std::string& url);
  // Has the window hidden.
  void hide();
  // Whether the window shows or is asked to.
  bool on() const { return on_.load(); }

  // Window thread.
  void openNow();
  void hideNow();

 private:
  void viewFailed();
  void closedTask();

  std::function<app::UiHost&()> host_;
  std::function<void()> closed_;
  std::mutex listMu_;  // one listing at a time
  std::mutex requestMu_;
  outputRequest request_;
  std::atomic<bool> on_{false};
  bool made_ = false;  // window thread only
};

}  // namespace playout
