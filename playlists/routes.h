// The playlist routes. They keep no state: every call carries the whole playlist and
// each operation that needs a plan makes it afresh.
#pragma once

#include <string_view>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"
#include "jobs/runner.h"
#include "playlists/playlist.h"

namespace playlists {

// "/api/playlist/plan": the plan of the body's playlist.
core::Result<core::json::Value> playlistPlanAPI(std::string_view body);
// "/api/playlist/save": {"folder", "files": [playlist file, schedule]}.
core::Result<core::json::Value> playlistSave(std::string_view body);
// "/api/playlist/open": body {"path"}; {"playlist"} read from the file.
core::Result<core::json::Value> playlistOpen(std::string_view body);
// "/api/playlist/plays": {"count"} of the match's logged plays, with "first" and
// "last" (Unix milliseconds) when there are any.
core::Result<core::json::Value> playlistPlays(std::string_view body);

// Registers the playlist routes.
void playlistRoutes(app::Routes& routes, jobs::jobRunner& runner);

}  // namespace playlists
