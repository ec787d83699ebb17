// A child process whose standard input the caller writes from its own task while the
// process is started, pumped and reaped on a thread of its own (so it lives as long as
// that thread, not the caller's). Its error output is collected whole.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "core/proc.h"
#include "core/result.h"

namespace design {

class fedProcess {
 public:
  // Starts cmd; returns once its input is open, or the reason it couldn't start.
  // A stop on stop kills it, as kill() does.
  static core::Result<std::unique_ptr<fedProcess>> start(core::proc::Command cmd, std::stop_token stop = {});
  ~fedProcess();  // kills the process if it still runs, and waits for it
  fedProcess(const fedProcess&) = delete;
  fedProcess& operator=(const fedProcess&) = delete;

  // Writes n bytes in one call; fails once the process has gone or the input is closed.
  // Writes and closeInput() must not run at the same time.
  core::Result<> write(const void* p, size_t n);
  // Closes the standard input; later writes fail.
  void closeInput();
  // Kills the process's group; safe from any task.
  void kill() { kill_.request_stop(); }
  // Closes the input and waits for the end; returns the exit, or "cancelled" when it was
  // killed. Safe to call from several tasks: the later ones get the same answer.
  core::Result<core::proc::Exit> wait();
  // Returns the error output; whole once wait() returned.
  std::string errors() const;

 private:
  fedProcess() = default;

  std::stop_source kill_;
  std::optional<std::stop_callback<std::function<void()>>> onStop_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  int fd_ = -1;           // the input while open; guarded by mu_
  bool opened_ = false;   // the input was handed over; guarded by mu_
  bool closing_ = false;  // closeInput() was called; guarded by mu_
  std::optional<core::Result<core::proc::Exit>> end_;  // guarded by mu_
  std::string errors_;    // guarded by mu_
  std::mutex waitMu_;     // one waiter joins the thread
  std::thread thread_;
};

// Returns an exit as a short text: "exit status 1", "signal: Killed".
std::string exitText(const core::proc::Exit& e);

// Returns the last non-empty line of ffmpeg's trimmed error output, else why.
std::string lastLine(const std::string& errors, const std::string& why);

}  // namespace design
