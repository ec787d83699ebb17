/*
 * Reuses the spare that has waited longest; a new buffer is made outside the lock, so filling it
 * holds up no other caller.
 */
#include "playout/frame_pool.h"

#include <utility>

namespace playout {

frame framePool::get() {
  {
    std::lock_guard lock(mu_);
    if (!free_.empty()) {
      frame f = std::move(free_.front());
      free_.pop_front();
      return f;
    }
  }
  ++made_;
  return frame(size_);
}

void framePool::put(frame buf) {
  if (buf.size() != size_) return;
  std::lock_guard lock(mu_);
  if (free_.size() < maxSpares) free_.push_back(std::move(buf));
}

}  // namespace playout
