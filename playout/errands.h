// One task that runs posted work in the order it was posted: the file and log writes and
// the process stops that must not run on the sender's clock or under the playout lock.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/pi_mutex.h"

namespace playout {

class errands {
 public:
  errands();
  // Runs what is still queued, then ends the task.
  ~errands();
  errands(const errands&) = delete;
  errands& operator=(const errands&) = delete;

  // Queues f; never waits.
  void post(std::function<void()> f);
  // Waits until everything posted before the call has run.
  void drain();

 private:
  void loop(std::stop_token stop);

  core::piMutex mu_;  // the clock posts under it
  std::condition_variable_any cv_;
  std::deque<std::function<void()>> queue_;
  uint64_t posted_ = 0, ran_ = 0;
  std::jthread task_;  // last: stopped and joined first
};

}  // namespace playout
