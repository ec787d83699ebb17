// A pattern file as a part of the shared job slot: its output record, its run on the
// job task, and the wrapper that hands both to the job runner.
#pragma once

#include <stop_token>

#include "app/app.h"
#include "jobs/records.h"
#include "patterns/request.h"

namespace patterns {

// Returns the record the page polls for a pattern file, "waiting".
jobs::outputState patternOutput(const patternJob& j);

// Makes the pattern file into record k, keeping the record up to date.
void runPattern(jobs::jobRunner& runner, std::stop_token stop, int k, const patternJob& j);

// Returns the job part that makes j.
jobs::jobPart patternJobPart(patternJob j);

}  // namespace patterns
