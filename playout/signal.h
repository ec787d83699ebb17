// The controller's two signals: a one-shot broadcast that every long poll waits on,
// and the one-slot wake-up of the preparation task.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace playout {

// Closed once; every waiter wakes. A closed signal is replaced, never reopened.
class changeSignal {
 public:
  void close();
  bool closed();
  // Waits until the signal closes, limit passes or gone() answers true (asked every
  // slice). Returns whether the signal closed.
  bool waitFor(std::chrono::milliseconds limit, const std::function<bool()>& gone = {},
               std::chrono::milliseconds slice = std::chrono::milliseconds(250));

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool closed_ = false;
};

// Holds at most one wake-up: giving never blocks, taking waits for one.
class wakeSlot {
 public:
  void give();
  // Waits for a wake-up and takes it; false when stop was asked instead.
  bool take(std::stop_token stop);

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  bool set_ = false;
};

}  // namespace playout
