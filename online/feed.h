// The feed task: asks the online service every 30 minutes, or sooner when the page
// asks, for a newer signed venue list and a signed update offer; and the screen
// suggestions the user sends the other way.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/feed.h"
#include "core/json.h"
#include "core/result.h"

namespace online {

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

// The "/api/suggest" body: a board sent to the maker as a suggested preset.
core::Result<core::json::Value> suggest(std::string_view body);

}  // namespace online
