/*
 * Keeps one set of window hooks for the process behind a mutex. Readers get a copy and call it
 * without the lock.
 */
#include "app/window_hooks.h"

#include <mutex>

namespace app {

namespace {
std::mutex hooksMu;
std::optional<windowHooks>& hooks() {
  static std::optional<windowHooks> h;
  return h;
}
}  // namespace

void setOwnWindow(std::optional<windowHooks> h) {
  std::lock_guard lock(hooksMu);
  hooks() = std::move(h);
}

std::optional<windowHooks> ownWindow() {
  std::lock_guard lock(hooksMu);
  return hooks();
}

}  // namespace app
