// The time base of the sender's clock: the system's, or a virtual one in tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace playout {

class Clock {
 public:
  virtual ~Clock() = default;
  // Returns monotonic time.
  virtual std::chrono::nanoseconds now() = 0;
  // Returns Unix milliseconds.
  virtual int64_t unixMs() = 0;
  // Waits d, or until stop is requested; returns false on stop.
  virtual bool sleep(std::chrono::nanoseconds d, std::stop_token stop) = 0;
};

// The system's clock.
Clock& systemClock();

// Raises the calling thread's priority as far as the system lets an ordinary program
// (a lower nice value); best effort, never real-time scheduling.
void clockPriority();

}  // namespace playout
