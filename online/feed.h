// The feed task: asks the online service every 30 minutes, or sooner when the page
// asks, for a newer signed venue list and a signed update offer; and the screen
// suggestions the user sends the other way.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/feed.h"
#include "core/json.h"
#include "core/result.h"

namespace online {

// The platform word of update offers: this build's OS and CPU, "linux-amd64".
std::string platform();

// Returns why this build has no online services, or empty when it has them: a build
// without a service address shows that as a plain state, not as a failure.
std::string servicesOff();

// Starts the feed task once, after the feed status got its start-up values. Without a
// service address it only records and logs why there is none; without a public key it
// makes no check.
void startFeed(app::app& a);

// One check: posts "/api/feed", records its time and error, hands a venue list to the
// venue merge and an accepted update offer to a download task.
core::Result<> checkFeed(app::app& a);

// Asks the feed task for a check unless the last one is younger than minAge; returns
// whether it asked. Never waits.
bool feedSoon(app::app& a, std::chrono::milliseconds minAge);

// Checks a signed offer token ("LSU1"): the offer when it is newer than the running
// version, for this platform, with a 64-character hash and a size; nothing for an
// offer that doesn't apply; an error for a token that isn't genuine or doesn't decode.
core::Result<std::optional<app::updateInfo>> updateOffer(std::string_view token);

// The "/api/suggest" body: a board sent to the maker as a suggested preset.
core::Result<core::json::Value> suggest(std::string_view body);

}  // namespace online
