// A window host for tests: records what it is asked to do, and runs a small loop of
// posted functions on the thread that calls run, as the real window's thread would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/window.h"

namespace app {

class FakeHost : public UiHost {
 public:
  // What available gives, and the failure run gives before the loop, if any.
  core::Result<std::string> version = std::string("1.0");
  std::optional<HostError> failure;

  core::Result<std::string> available() override { return version; }

  std::expected<void, HostError> run(const WindowSpec& s) override {
    spec = s;
    if (failure) return std::unexpected(*failure);
    made_ = true;
    if (spec.ready) spec.ready();
    std::unique_lock lock(mu_);
    while (!destroyed_) {
      cv_.wait(lock, [&] { return !queue_.empty(); });
      auto fn = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      fn();
      lock.lock();
    }
    return {};
  }

  void show() override {
    post([this] { record("show"); });
  }
  void close() override {
    post([this] { destroy("close"); });
  }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    queue_.push_back(std::move(fn));
    cv_.notify_all();
  }
  bool exists() const override { return made_; }

  // The displays it reports, the main window's among them, and a failure of makeOutput.
  std::vector<Monitor> screens;
  int mainScreen = 0;
  std::optional<HostError> outputFailure;

  std::vector<Monitor> monitors() override { return screens; }
  int mainMonitor() override { return mainScreen; }
  std::expected<void, HostError> makeOutput(const std::string& title, OutputHooks hooks) override {
    if (outputFailure) return std::unexpected(*outputFailure);
    record("make output " + title);
    hooks_ = std::move(hooks);
    return {};
  }
  void showOutput(const OutputSpec& s) override {
    record(fmt::format("show {} {},{} {}x{} {}", s.full ? "full" : "window", s.rect.x, s.rect.y, s.rect.w, s.rect.h,
                       s.url));
  }
  void hideOutput() override { record("hide output"); }
  void dropOutput() override { record("drop output"); }
  void keepAwake(bool on) override { record(on ? "awake" : "awake off"); }

  // The user presses the output window's close button; its view's process ends.
  void userCloseOutput() {
    post([this] { hooks_.closeRequested(); });
  }
  void failOutputView() {
    post([this] { hooks_.viewFailed(); });
  }

  // The user closes the window, answering yes or no when asked first.
  void userClose(bool answerYes) {
    post([this, answerYes] {
      auto question = spec.closeQuestion ? spec.closeQuestion() : std::nullopt;
      if (question) record("asked: " + *question);
      if (!question || answerYes) destroy("destroyed");
    });
  }

  // Returns the calls recorded so far, in order.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mu_);
    return calls_;
  }

  WindowSpec spec;  // what run was given

 private:
  void record(std::string what) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(what));
  }
  void destroy(std::string what) {
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(what));
    destroyed_ = true;
  }

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::string> calls_;
  std::atomic<bool> made_{false};
  bool destroyed_ = false;
  OutputHooks hooks_;
};

}  // namespace app
