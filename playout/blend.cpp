#include "playout/blend.h"

#include <algorithm>
#include <cstring>
#include <latch>
#include <memory>
#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "playout/clock.h"

namespace playout {
namespace {

constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;

// Workers kept for the whole run, so no thread is made per frame.
unsigned workerCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// Raised as the clock thread is: a fade's blend is part of the clock's frame, and at a
// normal priority a busy machine makes it miss the deadline.
boost::asio::thread_pool& workers() {
  static boost::asio::thread_pool pool(workerCount());
  static const bool raised = [] {
    // One task per worker, each held until all have started, so every thread takes one.
    // Shared, because a worker may still be inside its wait when this thread's returns.
    auto all = std::make_shared<std::latch>(static_cast<std::ptrdiff_t>(workerCount()) + 1);
    for (unsigned i = 0; i < workerCount(); ++i) {
      boost::asio::post(pool, [all] {
        clockPriority();
        all->arrive_and_wait();
      });
    }
    all->arrive_and_wait();
    return true;
  }();
  (void)raised;
  return pool;
}

// Words [from, to) eight bytes at a time: the even and the odd bytes each as four
// 16-bit lanes, where 255 × 256 still fits.
void blendWords(std::uint8_t* d, const std::uint8_t* a, const std::uint8_t* b, std::uint64_t wa, std::uint64_t wb,
                std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    std::uint64_t x, y = 0;
    std::memcpy(&x, a + i * 8, 8);
    if (b) std::memcpy(&y, b + i * 8, 8);
    const std::uint64_t even = (x & kLanes) * wa + (y & kLanes) * wb;
    const std::uint64_t odd = ((x >> 8) & kLanes) * wa + ((y >> 8) & kLanes) * wb;
    const std::uint64_t r = ((even >> 8) & kLanes) | (odd & ~kLanes);
    std::memcpy(d + i * 8, &r, 8);
  }
}

}  // namespace

void blendFrames(std::span<std::uint8_t> dst, std::span<const std::uint8_t> a,
                 std::optional<std::span<const std::uint8_t>> b, int weight) {
  const std::size_t len = dst.size();
  if (len < 8 || a.size() < len || (b && b->size() < len)) return;
  // A weight past either end would wrap the lanes; fades only ever ask for 0 … 256.
  weight = std::clamp(weight, 0, 256);
  const std::uint64_t wa = 256 - weight, wb = weight;
  std::uint8_t* d = dst.data();
  const std::uint8_t* pa = a.data();
  const std::uint8_t* pb = b ? b->data() : nullptr;

  const std::size_t n = len / 8, k = workerCount();
  std::latch done(static_cast<std::ptrdiff_t>(k));
  for (std::size_t j = 0; j < k; ++j) {
    boost::asio::post(workers(), [&, j] {
      blendWords(d, pa, pb, wa, wb, n * j / k, n * (j + 1) / k);
      done.count_down();
    });
  }
  done.wait();
  for (std::size_t i = n * 8; i < len; ++i) d[i] = static_cast<std::uint8_t>((pa[i] * wa + (pb ? pb[i] : 0) * wb) >> 8);
}

}  // namespace playout
