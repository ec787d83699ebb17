// The routes of the conversion jobs.
#pragma once

#include "app/app.h"
#include "app/server.h"
#include "jobs/runner.h"

namespace jobs {

// Registers "/api/pick", "/api/pick-folder", "/api/probe", "/api/start", "/api/cancel"
// and "/api/status".
void addJobRoutes(app::Routes& routes, jobRunner& r);

}  // namespace jobs
