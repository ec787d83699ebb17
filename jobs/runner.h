// The job runner's object, which the application object holds opaquely (its job
// slot's state): the job slot and the preview renders.
#pragma once

#include <mutex>

#include "app/app.h"
#include "jobs/preview_store.h"
#include "jobs/records.h"

namespace jobs {

struct jobRunner {
  jobState slot;          // guarded by the application mutex
  previewStore previews;  // under its own lock
  // Lets one preview render at a time, held from a render's start to its answer; the
  // store's lock is only ever taken inside it.
  std::mutex renderLock;
};

// Returns the job runner of a, made on first use and never replaced, so the reference
// stays good after the lock. The caller holds a.mu.
jobRunner& runnerOf(app::app& a);

}  // namespace jobs
