// Proof of play: the plays log (or the schedule) as report rows, merged per play,
// totalled per sponsor, and written as the plays CSV and the PDF reports.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "playlists/matchday.h"
#include "playlists/playlist.h"
#include "playlists/playlog.h"
#include "playlists/report_rows.h"

namespace playlists {

// Returns the first sponsor whose id is id, else the first whose name equals name
// ignoring case; null when none.
const PlaylistSponsor* sponsorOf(const Playlist& p, std::string_view id, std::string_view name);

// Returns one row per placed spot, every playlist screen on each.
std::vector<playRow> scheduleRows(const playlistPlan& plan);

// Returns the log's records merged into one row per play: records of one sponsor and
// period less than a second apart are one play on several screens.
std::vector<playRow> loggedRows(const playlistPlan& plan, std::vector<PlayRecord> records);

// Returns the logged rows when there are records, else the schedule rows; and whether
// they are logged.
std::pair<std::vector<playRow>, bool> reportRows(const playlistPlan& plan, const std::vector<PlayRecord>& records);

// Returns one tally per playlist sponsor, then one per unknown sponsor id of the rows.
std::vector<reportTally> tallies(const std::vector<playRow>& rows, const playlistPlan& plan);

// Returns the plays CSV of the rows.
std::string playsCSV(const Playlist& p, const std::vector<playRow>& rows, bool logged);

// Writes the plays CSV, the summary PDF and one PDF per sponsor with a scheduled or
// played spot into folder; each file replaced whole. Returns the paths written.
core::Result<std::vector<std::filesystem::path>> writeReports(const std::vector<playRow>& rows, bool logged,
                                                              const std::filesystem::path& folder,
                                                              const playlistPlan& plan);

// "/api/playlist/report": body {"playlist", "schedule"}; answers {"folder", "files",
// "logged", "plays"}.
core::Result<core::json::Value> playlistReport(std::string_view body);

}  // namespace playlists
