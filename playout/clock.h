// The priority of the sender's clock thread.
#pragma once

namespace playout {

// Raises the calling thread's priority: real-time (SCHED_FIFO) where the system grants
// it (RLIMIT_RTPRIO or the capability), else as far as an ordinary program may (a lower
// nice value). Best effort and quiet: a refusal leaves the thread as it was.
void clockPriority();

}  // namespace playout
