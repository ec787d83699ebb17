// The self-update: an accepted offer is downloaded, checked against the signed size
// and SHA-256, unpacked into the update folder and kept as pending; it is installed at
// the next start or at once from the page, by swapping the executable (the old one
// kept beside it as ".old" for roll-back) and starting the new one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/feed.h"
#include "core/json.h"
#include "core/result.h"

namespace online {

// The most an update may unpack to; a longer stream is refused, never cut.
inline constexpr uint64_t kUnpackCap = uint64_t(512) << 20;

// Returns "update" in the configuration folder.
core::Result<std::filesystem::path> updateDir();

// Downloads, checks and unpacks the update a signed offer token names, unless another
// download runs or that version is already pending.
core::Result<> fetchUpdate(app::app& a, std::string_view token);

// Returns the pending update when "pending.json" decodes with a version, its "bin" is
// a file directly inside the update folder and "binHash" is set; else why not (a
// missing pending file gives nothing and no reason).
core::Result<std::optional<app::updateInfo>> loadPending();
// Returns the pending update, or nothing on any failure.
std::optional<app::updateInfo> readPending();

// Deletes the update folder with everything in it; errors are ignored.
void clearPending();

// Fails when the executable's folder can't be written.
core::Result<> canReplaceSelf();

// Unpacks the gzip file source into destination (through destination + ".part") and
// returns the SHA-256 of what it wrote; refuses a stream longer than cap.
core::Result<std::string> gunzipTo(const std::filesystem::path& source, const std::filesystem::path& destination,
                                   uint64_t cap = kUnpackCap);

// Puts the executable bin in the place of the running one, which is kept as ".old";
// rolls back when the last rename fails.
core::Result<> swapIn(const std::filesystem::path& bin);

// Starts the executable again with this run's arguments and environment, the markers
// (name, value) added; does not wait for it.
core::Result<> relaunch(const std::vector<std::pair<std::string, std::string>>& markers);

// At start, when the run is not an update restart: installs a pending newer update and
// starts it; returns true when the caller must end the process. A failed swap leaves
// its message, first letter upper-cased, in updateError for the feed status.
bool installPendingUpdate(std::string& updateError);

// "/api/update/install": installs the pending update now, starts it and ends this
// process 400 ms later; answers {"v"}. ownWindow tells whether the page is in the
// program's own window.
core::Result<core::json::Value> installNow(app::app& a, bool ownWindow);

}  // namespace online
