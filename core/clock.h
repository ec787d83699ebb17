// The one time base of the program: wall time, steady time and a wait that a stop
// request ends. Code that measures or paces takes a Clock at construction, so tests
// can run it on virtual time.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

namespace core {

class Clock {
 public:
  virtual ~Clock() = default;
  // Returns the wall time in Unix milliseconds.
  virtual int64_t wallMs() = 0;
  // Returns monotonic time.
  virtual std::chrono::nanoseconds steady() = 0;
  // Waits until steady() reaches t, or until stop is requested; returns false on stop.
  virtual bool sleepUntil(std::chrono::nanoseconds t, std::stop_token stop) = 0;
  // Waits d, or until stop is requested; returns false on stop.
  bool sleep(std::chrono::nanoseconds d, std::stop_token stop) { return sleepUntil(steady() + d, std::move(stop)); }
};

// Returns the system's clock.
Clock& systemClock();

}  // namespace core
