/*
 * Forwards plain function calls to a single outputWindow, reached through an atomic pointer that
 * startOutputWindow sets. Until then the queries give empty answers, opening fails with a message
 * and hiding does nothing.
 */
#include "playout/screen.h"

#include <atomic>

#include "app/window.h"
#include "playout/output_window.h"

namespace playout {

namespace {

std::atomic<outputWindow*> theWindow{nullptr};

}  // namespace

// The window looks up its host through a, which must therefore outlive it. A second call would
// replace the pointer without deleting the first window.
void startOutputWindow(app::app& a, std::function<void()> closed) {
  // Lives as long as the process: posted calls on the window's thread refer to it.
  theWindow.store(new outputWindow([&a]() -> app::UiHost& { return app::mainWindow(a); }, std::move(closed)));
}

std::vector<PlayDisplay> listDisplays() {
  outputWindow* w = theWindow.load();
  return w ? w->listDisplays() : std::vector<PlayDisplay>{};
}

bool outputWindowOn() {
  outputWindow* w = theWindow.load();
  return w && w->on();
}

core::Result<> openOutputWindow(int64_t display, bool windowed, const std::string& url) {
  outputWindow* w = theWindow.load();
  if (!w) return core::fail("this copy of the app can't open a player window of its own");
  return w->open(display, windowed, url);
}

void hideOutputWindow() {
  if (outputWindow* w = theWindow.load()) w->hide();
}

}  // namespace playout
