// Frames of the sender and the pool that recycles their buffers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "core/pi_mutex.h"

namespace playout {

// w × h pixels in rows from the top, four bytes each in the order blue, green, red,
// alpha; all zero bytes is black.
using frame = std::vector<std::uint8_t>;

// Spare buffers of one frame size, shared by every decoder and the clock; never waits.
class framePool {
 public:
  static constexpr std::size_t maxSpares = 24;

  explicit framePool(std::size_t size) : size_(size) {}

  std::size_t size() const { return size_; }
  // A spare buffer when one is queued, else a new one of size() bytes.
  frame get();
  // Returns how many buffers get() has made so far.
  std::size_t made() const { return made_; }
  // Keeps buf for reuse when it has size() bytes and the queue has room; else drops it.
  void put(frame buf);

 private:
  const std::size_t size_;
  core::piMutex mu_;  // the clock takes it too
  std::deque<frame> free_;
  std::atomic<std::size_t> made_{0};
};

}  // namespace playout
