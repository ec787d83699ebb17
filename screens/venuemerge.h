// Bringing the saved screen list up to date with signed venue lists: each list the
// feed check receives, and the one-time rebase of lists made from an older built-in
// table. Both run on the feed task, one after the other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/app.h"
#include "core/result.h"

namespace screens {

// Verifies a venue-list token ("LSV1"), merges it into the saved list (when there is
// one), keeps it as the cached list, logs the summary and updates the feed status.
// Holds screensLock from reading the saved list to the end; the feed lock inside it.
core::Result<> applyVenues(app::app& a, std::string_view token);

// Once per configuration folder ("venues-rebased.txt" marks it done): merges the
// cached list into a saved list that still holds retired boards. Never fails; a failed
// write is logged and leaves the marker unwritten so the next start tries again.
void rebaseVenues(app::app& a);

// Returns a venue list's date in local time as "5 Mar 2025".
std::string venueListDate(int64_t unixSeconds);

}  // namespace screens
