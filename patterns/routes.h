// The routes of test patterns: starting a pattern job and previewing one frame.
#pragma once

#include <string_view>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"
#include "jobs/runner.h"

namespace patterns {

// "/api/pattern/start": body patternRequest; starts the job in the shared slot.
core::Result<core::json::Value> patternStart(jobs::jobRunner& runner, std::string_view body);

// "/api/pattern/preview": body {"screen", "full", "pattern"}; answers {"fps", "png", "secs"}.
core::Result<core::json::Value> patternPreview(std::string_view body);

// Registers "/api/pattern/start" and "/api/pattern/preview".
void addPatternRoutes(app::Routes& routes, jobs::jobRunner& runner);

}  // namespace patterns
