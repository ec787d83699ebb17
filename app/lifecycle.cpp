#include "app/lifecycle.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "core/proc.h"

namespace app {

namespace {
std::mutex exitMu;  // held for the whole way out: a second caller waits for the end
std::atomic<int> termStatus{0};
std::vector<std::function<void()>>& exitSteps() {
  static auto* steps = new std::vector<std::function<void()>>;
  return *steps;
}
}  // namespace

void atExit(std::function<void()> step) {
  std::lock_guard lock(exitMu);
  exitSteps().push_back(std::move(step));
}

void exitProcess(int status) {
  exitMu.lock();  // never released: the process ends here
  for (const auto& step : exitSteps()) step();
  core::proc::killAll();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(status);
}

// A handler rather than a blocked mask: the window's libraries start threads before
// main runs, and a signal sent to the process may go to one of those.
void handleTermSignals() {
  static int wake[2] = {-1, -1};
  if (::pipe2(wake, O_CLOEXEC) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = [](int) {
    char c = 0;
    (void)!::write(wake[1], &c, 1);
  };
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  std::thread([] {
    char c;
    while (::read(wake[0], &c, 1) < 0 && errno == EINTR) {}
    exitProcess(termStatus.load());
  }).detach();
}

void setTermStatus(int status) { termStatus.store(status); }

bool app::jobRunning() {
  std::lock_guard lock(mu);
  return job.Running;
}

bool app::stopJob() {
  std::lock_guard lock(mu);
  if (!cancel || !job.Running) return false;
  cancel();
  return true;
}

void app::idleWatch(clock::duration tick, clock::duration limit) {
  while (true) {
    std::this_thread::sleep_for(tick);
    bool idle;
    {
      std::lock_guard lock(mu);
      idle = !job.Running && clock::now() - lastSeen > limit;
    }
    if (idle) {
      std::fputs("page closed, exiting\n", stderr);
      exitProcess(0);
    }
  }
}

bool app::farewell(clock::time_point seen, clock::duration wait, const std::function<void()>& end) {
  std::this_thread::sleep_for(wait);
  {
    std::lock_guard lock(mu);
    if (job.Running || lastSeen != seen) return false;
  }
  end();
  return true;
}

}  // namespace app
