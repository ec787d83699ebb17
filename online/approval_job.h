// The one approval link job: previews of up to six ribbons, the link made on the
// online service, the previews uploaded to it; beside the conversion job slot.
#pragma once

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace online {

// "/api/approval/send": checks the request and starts the job; answers {"started": true}.
core::Result<core::json::Value> approvalSend(app::app& a, const app::Request& req);

// "/api/approval/progress": {"running", "step", "pct", "error", "result"}.
core::json::Value approvalProgress();

// "/api/approval/cancel": cancels the running job, if any.
void approvalCancel();

}  // namespace online
