#include "core/clock.h"

#include <condition_variable>
#include <mutex>

namespace core {

namespace {

class systemTime : public Clock {
 public:
  int64_t wallMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  std::chrono::nanoseconds steady() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  bool sleepUntil(std::chrono::nanoseconds t, std::stop_token stop) override {
    // An absolute deadline on the monotonic clock: a late wake-up does not push the
    // next one later.
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    const std::chrono::steady_clock::time_point at(std::chrono::duration_cast<std::chrono::steady_clock::duration>(t));
    return !cv.wait_until(lock, stop, at, [] { return false; }) && !stop.stop_requested();
  }
};

}  // namespace

Clock& systemClock() {
  static systemTime c;
  return c;
}

}  // namespace core
