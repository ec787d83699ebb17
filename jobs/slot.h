// The job slot: one job at a time on one job task, its records changed in place
// under the application mutex, polled by "/api/status" and stopped by "/api/cancel".
#pragma once

#include <functional>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"
#include "jobs/records.h"
#include "media/ffmpeg.h"

namespace jobs {

struct jobRunner;

// Returns a copy of the slot with "now" set; it shares nothing with the running job.
jobState status(jobRunner& r);

// Cancels the running job, if any; answers {"ok": true}.
core::json::Value cancelJob(jobRunner& r);

// Changes record k under the application mutex.
void setRecord(jobRunner& r, int k, const std::function<void(outputState&)>& change);

// Returns a progress callback that stores base + x × scale into record k's progress.
media::ProgressFunc progressInto(jobRunner& r, int k, double base = 0, double scale = 1);

// Returns now in Unix milliseconds.
int64_t unixMillis();

}  // namespace jobs
