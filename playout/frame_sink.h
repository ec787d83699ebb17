// One frame output of the sender ("ndi" or "syphon").
#pragma once

#include <cstdint>
#include <span>

namespace playout {

class frameSink {
 public:
  virtual ~frameSink() = default;
  // Stops the output and releases what it holds; called once, when detached or replaced,
  // possibly while the clock thread is inside send: the sink serialises the two.
  virtual void close() = 0;
  // Hands over one BGRA frame of w × h (stride w × 4) on the clock thread; the sink is
  // done with the bytes when it returns.
  virtual void send(std::span<const std::uint8_t> frame, int w, int h, double fps) = 0;
  // Returns how many receivers are connected now; asked once a second.
  virtual int64_t watchers() = 0;
};

}  // namespace playout
