// Tests only: a look into the controller's private state, and edits of it that publish
// a new version as an accepted change does (without saving the show or refreshing the
// preparation, so a test's own preparation states stay).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include "playout/controller.h"

namespace playout::testing {

struct stateAccess {
  // Returns a copy of the state.
  static liveState peek(controller& c) {
    std::lock_guard lock(c.mu);
    return c.st;
  }
  // Runs edit on the state and the show, under the lock, then bumps when bump.
  static void edit(controller& c, const std::function<void(liveState&, PlayShow&)>& edit, bool bump = true) {
    c.snd.settle();
    std::lock_guard lock(c.mu);
    PlayShow show = *c.st.show;
    edit(c.st, show);
    c.st.show = std::make_shared<const PlayShow>(std::move(show));
    c.refreshMedia();
    if (bump) c.commit(false);
  }
  // Runs edit on the show under the lock and refreshes the preparation states, as a
  // change of the show does (without saving it); returns the state as it was then,
  // before the preparation task could take a clip up.
  static liveState reshow(controller& c, const std::function<void(PlayShow&)>& edit) {
    std::lock_guard lock(c.mu);
    PlayShow show = *c.st.show;
    edit(show);
    c.st.show = std::make_shared<const PlayShow>(std::move(show));
    c.refreshPrep();
    c.commit(false);
    return c.st;
  }
  // Waits until every queued save and play record is written.
  static void drain(controller& c) { c.writer_.drain(); }
  // Whether the screen output counts as open.
  static bool screenOpen(controller& c) {
    std::lock_guard lock(c.mu);
    return c.screenOpen();
  }
  // Holds the controller's lock while f runs.
  static void locked(controller& c, const std::function<void()>& f) {
    std::lock_guard lock(c.mu);
    f();
  }
};

// A wall clock in milliseconds that only a test moves; waits end at once.
struct msClock : core::Clock {
  std::atomic<int64_t> ms{1'000'000};
  int64_t wallMs() override { return ms.load(); }
  std::chrono::nanoseconds steady() override { return std::chrono::milliseconds(ms.load()); }
  bool sleepUntil(std::chrono::nanoseconds, std::stop_token stop) override { return !stop.stop_requested(); }
};

inline liveState peek(controller& c) { return stateAccess::peek(c); }
inline void edit(controller& c, const std::function<void(liveState&, PlayShow&)>& f, bool bump = true) {
  stateAccess::edit(c, f, bump);
}

}  // namespace playout::testing
