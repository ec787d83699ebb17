/*
 * Each signal is a flag under a mutex, set before the notify so that a waiter can't miss it. The
 * flag of changeSignal stays set and releases all waiters; that of wakeSlot is cleared by the
 * taker, so several gives before a take count as one.
 */
#include "playout/signal.h"

namespace playout {

void changeSignal::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

bool changeSignal::closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

bool changeSignal::waitFor(std::chrono::milliseconds limit, const std::function<bool()>& gone,
                           std::chrono::milliseconds slice) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(mu_);
  while (!closed_) {
    if (gone) {
      // gone() runs unlocked, so a slow answer can't hold up close(). The signal may close
      // meanwhile, hence the return of closed_ rather than false.
      lock.unlock();
      bool left = gone();
      lock.lock();
      if (left) return closed_;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // The deadline is fixed at the start, so slices don't extend it: a limit of 300 ms with slices
    // of 250 wakes at 250 and at 300.
    cv_.wait_until(lock, gone ? std::min(deadline, now + slice) : deadline, [&] { return closed_; });
  }
  return true;
}

void wakeSlot::give() {
  {
    std::lock_guard lock(mu_);
    set_ = true;
  }
  cv_.notify_one();
}

bool wakeSlot::take(std::stop_token stop) {
  std::unique_lock lock(mu_);
  // A wake-up already given wins over a stop request.
  if (!cv_.wait(lock, stop, [&] { return set_; })) return false;
  set_ = false;
  return true;
}

}  // namespace playout
