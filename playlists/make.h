// Rendering a playlist's running files as a job in the shared slot: every distinct
// spot rendered once per size, rate and length into segments, then joined in
// schedule order by stream copy.
#pragma once

#include <string_view>

#include "app/app.h"
#include "core/json.h"
#include "core/result.h"
#include "jobs/runner.h"

namespace playlists {

// "/api/playlist/make": body {"playlist", "format"}. Checks every spot's video before
// anything is made or the slot taken; answers {"ok": true, "folder"}.
core::Result<core::json::Value> playlistMake(jobs::jobRunner& runner, std::string_view body);

}  // namespace playlists
