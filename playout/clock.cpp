#include "playout/clock.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "playout/state.h"

namespace playout {

namespace {

class steadyClock : public Clock {
 public:
  std::chrono::nanoseconds now() override { return std::chrono::steady_clock::now().time_since_epoch(); }
  int64_t unixMs() override { return playout::unixMs(); }
  bool sleep(std::chrono::nanoseconds d, std::stop_token stop) override {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    return !cv.wait_for(lock, stop, d, [] { return false; }) && !stop.stop_requested();
  }
};

// The lowest nice value tried; an unprivileged process keeps its own.
constexpr int kClockNice = -10;

}  // namespace

Clock& systemClock() {
  static steadyClock c;
  return c;
}

void clockPriority() {
  // On Linux a nice value belongs to a thread when set on its thread id.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kClockNice);
}

}  // namespace playout
