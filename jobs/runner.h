// The job runner: the job slot and the preview renders of one application object.
// The program makes one and hands it to the routes and tasks that need it.
#pragma once

#include <mutex>

#include "app/app.h"
#include "jobs/preview_store.h"
#include "jobs/records.h"

namespace jobs {

struct jobRunner {
  explicit jobRunner(app::app& a) : a(a) {}
  jobRunner(const jobRunner&) = delete;

  app::app& a;
  jobState slot;          // guarded by the application mutex
  previewStore previews;  // under its own lock
  // Lets one preview render at a time, held from a render's start to its answer; the
  // store's lock is only ever taken inside it.
  std::mutex renderLock;
};

}  // namespace jobs
