// The job task: runs a job's parts one after the other, their records in the job slot.
#pragma once

#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "jobs/records.h"

namespace jobs {

struct jobRunner;

// Fills the slot with one record per output of parts and starts the job task;
// answers {"ok": true}, or fails with "a conversion is already running".
core::Result<core::json::Value> runJob(jobRunner& r, std::vector<jobPart> parts);

}  // namespace jobs
