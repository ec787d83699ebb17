// The one-time carry-over of the page's settings from the old browser app window's
// profile: its local storage, a LevelDB store, read on a copy.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace app {

// Brings the old browser window's settings over into "page-settings.json" when that
// file does not exist yet, and logs the outcome. Called once by start-up.
void importOldPrefs();

// Returns the page's "mosaicor." entries in the browser store at dir: those of the
// origin "http://127.0.0.1:47613" when it has any, else those of the loopback origin
// with the most. Reads a copy of the store made in a temporary folder.
core::Result<std::map<std::string, std::string>> readBrowserStorage(const std::filesystem::path& dir);

// Returns the text of a browser storage string (first byte 0: UTF-16 little-endian,
// 1: Latin-1), as UTF-8; nothing when bytes is no such string.
std::optional<std::string> storageString(std::string_view bytes);

}  // namespace app
