#include "playout/clock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace playout {

namespace {

// The lowest nice value tried; an unprivileged process keeps its own.
constexpr int kClockNice = -10;
// A low real-time priority: above every normal thread, below the kernel's own.
constexpr int kClockFIFO = 10;

}  // namespace

void clockPriority() {
  // Under load a timed wait wakes several milliseconds late at any nice value; a
  // real-time thread wakes on time. With the capability any priority is granted, with
  // RLIMIT_RTPRIO only up to the limit.
  rlimit rt{};
  const int limit = ::getrlimit(RLIMIT_RTPRIO, &rt) == 0 ? int(std::min<rlim_t>(rt.rlim_cur, 99)) : 0;
  for (int prio : {kClockFIFO, std::min(kClockFIFO, limit)}) {
    sched_param sp{};
    sp.sched_priority = prio;
    if (prio > 0 && ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &sp) == 0) return;
  }
  // On Linux a nice value belongs to a thread when set on its thread id.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kClockNice);
}

}  // namespace playout
