// The planner: booked spots spread by a weighted rotation, laid back to back from the
// start of each period, repeated to fill it, with totals and warnings.
#pragma once

#include <cstdint>
#include <vector>

#include "playlists/playlist.h"

namespace playlists {

// The most spots one period holds; a period that would take more ends there, with a
// warning, so a tiny spot in a huge fill period cannot stall a plan.
inline constexpr int64_t kMaxPeriodSpots = 5000;

// Returns the rotation of booked counts (one per sponsor, in sponsor order): sponsor
// positions, each as often as its count, spread by smooth weighted round robin, the
// same sponsor twice in a row avoided on a tie. Counts below 1 take no turn. At most
// limit entries: the start of the full order.
std::vector<size_t> rotation(const std::vector<int64_t>& counts, int64_t limit = kMaxPeriodSpots);

// Returns the plan of a copy of p, normalised. Never fails.
playlistPlan planPlaylist(Playlist p);

}  // namespace playlists
