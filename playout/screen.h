// The output window on a display, as the routes and the controller see it. This
// stand-in has no window of its own: no displays, the on flag always off, and
// opening fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace playout {

// One display offered for the screen output.
struct PlayDisplay {
  int64_t ID = 0;
  std::string Name;
  int64_t W = 0, H = 0, X = 0, Y = 0;
  bool Main = false, Control = false;
  double Scale = 0;
};
core::json::Value toJSON(const PlayDisplay& d);

// Returns the displays for the desk; none without the program's own window.
std::vector<PlayDisplay> listDisplays();

// Returns whether the output window is showing or asked to show.
bool outputWindowOn();

// Asks for the output window on a display (or as a test window) at the page address.
core::Result<> openOutputWindow(int64_t display, bool windowed, const std::string& url);

// Hides the output window.
void hideOutputWindow();

}  // namespace playout
