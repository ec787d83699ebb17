// The hooks through which other tasks show or close the program's own window. Set by
// the window while it exists; read under their own lock.
#pragma once

#include <functional>
#include <optional>

namespace app {

struct windowHooks {
  std::function<void()> show;   // restores the window and brings it to the front
  std::function<void()> close;  // closes it without asking
};

// Sets the hooks while the own window exists; nullopt when it is gone.
void setOwnWindow(std::optional<windowHooks> hooks);
// Returns the hooks when the own window is open.
std::optional<windowHooks> ownWindow();

}  // namespace app
