/*
 * A thread sleeps until the idle deadline or the cap, whichever is nearer, and stops the target
 * once either has passed.
 */
#include "design/stall_limit.h"

#include <algorithm>

namespace design {

stallLimit::stallLimit(std::stop_source target, clock::duration idle, clock::duration cap) : last_(clock::now()) {
  const clock::time_point end = last_ + cap;
  thread_ = std::jthread([this, target, idle, end](std::stop_token released) mutable {
    std::unique_lock lock(mu_);
    while (!released.stop_requested()) {
      clock::time_point now = clock::now();
      if (now >= end || now - last_ >= idle) {
        target.request_stop();
        return;
      }
      // touch() doesn't notify: the thread wakes at the old deadline, sees that last_ has moved
      // and waits again.
      cv_.wait_until(lock, released, std::min(end, last_ + idle), [] { return false; });
    }
  });
}

stallLimit::~stallLimit() {
  thread_.request_stop();
  thread_.join();
}

void stallLimit::touch() {
  std::lock_guard lock(mu_);
  last_ = clock::now();
}

}  // namespace design
