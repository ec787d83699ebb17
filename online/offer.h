// Update offers: the signed offers the feed check receives and the download checks
// again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/feed.h"
#include "core/result.h"

namespace online {

// The platform word of update offers: this build's OS and CPU, "linux-amd64".
std::string platform();

// Checks a signed offer token ("LSU1"): the offer when it is newer than the running
// version, for this platform, with a 64-character hash and a size; nothing for an
// offer that doesn't apply; an error for a token that isn't genuine or doesn't decode.
core::Result<std::optional<app::updateInfo>> updateOffer(std::string_view token);

}  // namespace online
