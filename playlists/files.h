// A planned playlist on disk: its folder, the playlist file and the schedule CSV.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "playlists/playlist.h"

namespace playlists {

// Returns "Lumastrider Playlists" in the user's Documents folder (in the temporary
// folder's "Documents" when there is no home folder).
std::filesystem::path playlistsRoot();

// Returns the folder of a playlist's files, named by its title; worked out on each use.
std::filesystem::path playlistFolder(const Playlist& p);

// Returns the last element of a path as written ("." for an empty one).
std::string baseName(std::string_view path);

// Returns the schedule CSV of a plan: a header, then one record per placed spot.
std::string scheduleCSV(const playlistPlan& plan);

// Writes the schedule of plan to path, replacing it whole.
core::Result<> writeSchedule(const std::filesystem::path& path, const playlistPlan& plan);

// The files one save wrote.
struct savedPlaylist {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> files;  // the playlist file, the schedule
};

// Makes the playlist folder and writes the planned playlist file and its schedule,
// each replaced whole; a playlist file written before a failing schedule stays.
core::Result<savedPlaylist> savePlaylist(const playlistPlan& plan);

// No playlist file comes near this; a bigger file is refused before it is read.
inline constexpr size_t kMaxPlaylistBytes = size_t(8) << 20;

// Reads a playlist file: path trimmed of blanks, then of quotes around it (a pasted
// path), and then a whole path; refuses anything but a regular file of at most
// kMaxPlaylistBytes, other programs' files and newer versions; returns it normalised.
core::Result<Playlist> loadPlaylist(std::string_view path);

}  // namespace playlists
