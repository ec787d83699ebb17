// The cached venue list: the last signed venue list from the online service, kept in
// "venues-feed.txt" as received and verified again on every read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "screens/screens.h"

namespace screens {

// The payload of a signed venue list (kind "LSV1").
struct venuesDoc {
  int64_t Rev = 0;              // "r"
  int64_t Date = 0;             // "d", Unix seconds
  std::vector<Screen> Screens;  // "s"
};

void fromJSON(const core::json::Reader& r, venuesDoc& d);

// Returns the path of "venues-feed.txt" in the configuration folder.
core::Result<std::filesystem::path> venuesPath();

// Keeps token, as the service sent it, as the cached venue list. The file is replaced
// through a temporary file and a rename, so a reader never meets half a token. The
// caller holds screensLock.
core::Result<> writeVenuesFeed(std::string_view token);

// Returns the cached venue list, or an empty one (revision and date 0) when there is
// none that is readable, genuine and holds screens. Needs no lock.
venuesDoc cachedVenues();

}  // namespace screens
