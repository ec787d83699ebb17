// The routes of preview stills, thumbnails and batch conversion.
#pragma once

#include "app/app.h"
#include "app/server.h"
#include "jobs/runner.h"

namespace jobs {

// Registers "/api/preview", "/api/preview/image", "/api/preview/save", "/api/thumb",
// "/api/batch/pick", "/api/batch/check", "/api/batch/start" and "/api/batch/fulllength".
void addPreviewBatchRoutes(app::Routes& routes, jobRunner& r);

}  // namespace jobs
