// A time limit on work that goes on for long: it stops a source when the work makes no
// progress for one span, or when it has run for longer than a cap in all.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace design {

class stallLimit {
 public:
  using clock = std::chrono::steady_clock;
  // Starts the limit on target; touch() marks progress.
  stallLimit(std::stop_source target, clock::duration idle, clock::duration cap);
  // Releases the limit without stopping the target.
  ~stallLimit();
  stallLimit(const stallLimit&) = delete;
  stallLimit& operator=(const stallLimit&) = delete;

  void touch();

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  clock::time_point last_;  // guarded by mu_
  std::jthread thread_;
};

}  // namespace design
