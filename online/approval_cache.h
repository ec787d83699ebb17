// The local copy of the approval links list, "approvals.json" in the configuration
// folder, with the count of replies the user has seen per link; and "/api/approval/list".
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace online {

// Enters a new link with no replies seen.
void approvalCacheAdd(const std::string& id);

// "/api/approval/list": body {"refresh", "seen", "delete"}; a body that doesn't decode
// reads as all unset. Answers {"approvals", "at", "error", "seen", "unseen"}.
core::Result<core::json::Value> approvalList(std::string_view body);

}  // namespace online
