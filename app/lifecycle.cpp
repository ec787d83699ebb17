#include "app/lifecycle.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "app/app.h"
#include "core/proc.h"

namespace app {

namespace {
std::mutex exitMu;  // held for the whole way out: a second caller waits for the end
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

void handleTermSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    while (::sigwait(&set, &sig) != 0) {
    }
    exitProcess(0);
  }).detach();
}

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

}  // namespace app
