// The application object: one per process, made by start-up and shared by every
// route and task.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/dialogs.h"
#include "app/feed.h"

namespace app {

using clock = std::chrono::steady_clock;

class Request;
class UiHost;

// The part of the job slot the core reads. The job runner, which keeps the records,
// sets Running together with them, under the application mutex.
struct jobSlot {
  bool Running = false;
};

// The prefs signal: released once per run, by the first good settings post.
class prefsSignal {
 public:
  void release() {
    {
      std::lock_guard lock(mu_);
      if (released_) return;
      released_ = true;
    }
    cv_.notify_all();
  }
  // Waits until released or until timeout; returns whether it was released.
  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, timeout, [this] { return released_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool released_ = false;
};

struct app {
  std::string ffmpeg;     // ffmpeg for everything but HAP output
  std::string ffmpegHap;  // ffmpeg for HAP output; equal to ffmpeg when none of its own
  std::string token;      // the per-run token, 32 hex digits

  std::mutex mu;                 // the application mutex: job, cancel, lastSeen
  jobSlot job;                   // guarded by mu
  std::function<void()> cancel;  // cancels the running job; empty until one started; guarded by mu
  clock::time_point lastSeen;    // last API call that passed the token check; guarded by mu
  std::atomic<int64_t> calls{0};  // API calls that passed the token check
  clock::time_point started;
  fileDialogs dialogs;  // set before the server starts; read-only after
  feedBoard feed;       // the status "/api/feed" answers; under its own lock
  // The saved-screens lock over "screens.json": held while it is read or written for
  // the API and across the whole read-merge-write of a venue merge; taken before the
  // feed's lock. Never held while the cached venue list is read.
  std::mutex screensLock;
  prefsSignal prefsPosted;  // released by the run's first good "/api/prefs"
  std::atomic<UiHost*> window{nullptr};  // the own window's host once runWindow showed it

  app(std::string ffmpeg, std::string ffmpegHap, std::string token)
      : ffmpeg(std::move(ffmpeg)),
        ffmpegHap(std::move(ffmpegHap)),
        token(std::move(token)),
        lastSeen(clock::now()),
        started(lastSeen) {}

  // Returns whether the job slot says a job runs.
  bool jobRunning();
  // Cancels the running job when there is one and a cancel function is set; returns whether it did.
  bool stopJob();
  // The idle watch: every tick ends the process when no job runs and the last API
  // call is more than limit old.
  [[noreturn]] void idleWatch(clock::duration tick = std::chrono::seconds(15),
                              clock::duration limit = std::chrono::seconds(300));

  // The wait after the page said goodbye: sleeps wait, then calls end unless a job runs
  // or an API call passed the token check since seen. Returns whether it called end.
  bool farewell(clock::time_point seen, clock::duration wait, const std::function<void()>& end);

  // Returns whether the request carries the token ("X-Token", else the query "t").
  bool authorized(const Request& req) const;
};

}  // namespace app
