// Splits independent work over threads. Each index is handled by exactly one call,
// so results do not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace media {

// Calls fn(begin, end) for consecutive ranges covering [0, n), on up to one thread per
// core, giving each thread at least minChunk indices; fn must not share writes.
template <class F>
void parallelFor(size_t n, size_t minChunk, F&& fn) {
  size_t cores = std::max(1u, std::thread::hardware_concurrency());
  size_t threads = std::min(cores, n / std::max<size_t>(1, minChunk));
  if (threads <= 1) {
    if (n) fn(size_t{0}, n);
    return;
  }
  std::vector<std::jthread> pool;
  pool.reserve(threads - 1);
  size_t step = (n + threads - 1) / threads;
  for (size_t b = step; b < n; b += step) pool.emplace_back([&fn, b, e = std::min(n, b + step)] { fn(b, e); });
  fn(size_t{0}, std::min(n, step));
}

}  // namespace media
