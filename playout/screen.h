// The screen output's window as the routes and the controller see it: one process-wide
// output window (output_window.h) on the program's own main window. Before it is made,
// and without the main window, there are no displays, the on flag is off and opening fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/result.h"
#include "playout/display.h"

namespace app {
struct app;
}

namespace playout {

// Makes the process-wide output window on a's main window; closed runs on a task of its
// own whenever the window stops showing. Once, at start-up.
void startOutputWindow(app::app& a, std::function<void()> closed);

// Returns the displays for the desk; none without the program's own window.
std::vector<PlayDisplay> listDisplays();

// Returns whether the output window is showing or asked to show.
bool outputWindowOn();

// Asks for the output window on a display (or as a test window) at the page address.
core::Result<> openOutputWindow(int64_t display, bool windowed, const std::string& url);

// Hides the output window.
void hideOutputWindow();

}  // namespace playout
