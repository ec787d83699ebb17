// Reading the bodies of the playlist routes: one JSON value from the start of the body.
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "playlists/playlist.h"

namespace playlists {

// Returns the JSON value at the start of a body; anything after it is ignored.
core::Result<core::json::Value> readBodyValue(std::string_view body);

// Returns the playlist of a body {"playlist": …}, read as one JSON value from its
// start; anything after that value is ignored.
core::Result<Playlist> readPlaylistReq(std::string_view body);

}  // namespace playlists
