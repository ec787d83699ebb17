// The program's copy of the page's settings: "page-settings.json" in the configuration
// folder, posted by the page to "/api/prefs" and put back into the page when it is served.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "app/server.h"
#include "core/json.h"
#include "core/result.h"

namespace app {

// The most a settings post may carry.
inline constexpr size_t kPrefsLimit = size_t(32) << 20;

// The page's element that the stored settings go into, in place of its {}.
inline constexpr std::string_view kPrefsPlaceholder = R"(<script type="application/json" id="lsPrefs">{}</script>)";

using prefsMap = std::map<std::string, std::string>;

// Returns the path of "page-settings.json" in the configuration folder.
core::Result<std::filesystem::path> prefsPath();

// Stores settings whole: compact JSON with sorted keys and "<>&" and U+2028/U+2029
// escaped, written to "page-settings.json.new" and renamed over the file. Writes are
// one after the other; on a failure the old file stays.
core::Result<> writePrefs(const prefsMap& settings);

// "/api/prefs": keeps the members of the posted object whose keys begin "mosaicor."
// or are "ls.from", and releases the app object's prefs signal on the run's first good post.
core::Result<core::json::Value> savePrefs(app& a, const Request& req);

// Returns page with the stored settings in its placeholder element (the first one);
// unchanged when there are none or the file can't be read or decoded.
std::string withPrefs(std::string_view page);

}  // namespace app
