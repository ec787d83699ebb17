/*
 * Runs posted functions one after another on a single thread; an exception derived from
 * std::exception is logged and the loop goes on.
 */
#include "playout/errands.h"

#include <exception>

#include "app/diag.h"

namespace playout {

errands::errands() : task_([this](std::stop_token stop) { loop(stop); }) {}

errands::~errands() {
  task_.request_stop();
  task_.join();
}

void errands::post(std::function<void()> f) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(f));
    ++posted_;
  }
  cv_.notify_all();
}

void errands::drain() {
  if (std::this_thread::get_id() == task_.get_id()) return;  // from an errand: the rest runs after it
  std::unique_lock lock(mu_);
  const uint64_t until = posted_;
  // Compares counts because an errand leaves the queue before it runs, and later posts must not
  // lengthen the wait.
  cv_.wait(lock, [&] { return ran_ >= until; });
}

void errands::loop(std::stop_token stop) {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, stop, [&] { return !queue_.empty(); });
    if (queue_.empty()) return;  // stopped with nothing left
    auto f = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked while f runs, so that others, and f itself, can post.
    lock.unlock();
    try {
      f();
    } catch (const std::exception& e) { app::logf(app::kWarn, "Playout: {}", e.what()); }
    lock.lock();
    ++ran_;
    cv_.notify_all();
  }
}

}  // namespace playout
