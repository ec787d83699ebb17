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

namespace playlists {

// One play of one spot.
struct playRow {
  std::string Sponsor;  // the sponsor's id
  std::string Name;
  std::string Period;
  std::optional<timePoint> At;  // wall-clock start, when known
  double InPeriod = -1;         // seconds from the start of the period; -1 when unknown
  double Seconds = 0;
  std::vector<std::string> Screens;
  std::vector<std::string> Files;  // file names of the videos that ran
  bool Cut = false;
  bool Logged = false;
};

// The totals of one sponsor.
struct reportTally {
  std::string Name;
  std::string Client;
  int64_t Scheduled = 0;
  double ScheduledSecs = 0;
  int64_t Played = 0;
  double PlayedSecs = 0;
  int64_t Cut = 0;
  std::map<std::string, int64_t> ScheduledBy;  // period name → placed spots
  std::map<std::string, int64_t> PlayedBy;     // period name → rows
  std::map<std::string, double> PlayedSecsBy;  // period name → row seconds
  std::vector<playRow> Rows;
  std::vector<std::string> ScreensPlayedOn;
};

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
