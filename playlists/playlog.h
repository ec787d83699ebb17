// The proof-of-play log: one JSON line per play and ribbon, appended to a file per
// local date in the folder "plays" of the configuration folder, and read back per match.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "playlists/playtime.h"

namespace playlists {

// One play of a clip on one ribbon. An unset "at" is the zero time.
struct PlayRecord {
  std::optional<PlayTime> at;
  double seconds = 0;
  std::string sponsor;
  std::string name;
  std::string period;
  std::string screen;
  std::string file;
  std::string match;
  std::string date;
  std::string source;
  bool cut = false;
};

core::json::Value toJSON(const PlayRecord& r);
void fromJSON(const core::json::Reader& r, PlayRecord& out);

// The plays folder, worked out on each use.
core::Result<std::filesystem::path> playsDir();

// Appends one record to the log file of the local date of its start, under the plays lock.
core::Result<> recordPlay(PlayRecord rec);

// Returns the records of one match, earliest first (equal times in file and line order).
// Records that carry no match date, or when date is empty, are matched by the local date
// of their start being day or the calendar day after it; others by their date.
core::Result<std::vector<PlayRecord>> readPlays(std::string_view match, std::string_view date,
                                                std::chrono::system_clock::time_point day);

}  // namespace playlists
