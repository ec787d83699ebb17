/*
 * Parses a request body in two steps, text to JSON value and value to playlist, and turns an
 * exception thrown in either step into an error result.
 */
#include "playlists/body.h"

#include <sstream>

#include "core/text.h"

namespace playlists {

namespace {

struct playlistReq {
  playlists::Playlist Playlist;
};
void fromJSON(const core::json::Reader& r, playlistReq& b) { r("playlist", b.Playlist); }

}  // namespace

core::Result<core::json::Value> readBodyValue(std::string_view body) {
  try {
    core::json::Value v;
    std::istringstream in(core::utf8Valid(body));
    in >> v;  // one value; what follows it is not read
    return v;
  } catch (const std::exception& e) { return core::fail(e.what()); }
}

core::Result<Playlist> readPlaylistReq(std::string_view body) {
  auto v = readBodyValue(body);
  if (!v) return std::unexpected(v.error());
  try {
    playlistReq req;
    // A body of null is not an error: the request keeps its defaults and an empty playlist comes
    // back.
    if (!v->is_null()) core::json::read(*v, req);
    return std::move(req.Playlist);
  } catch (const std::exception& e) { return core::fail(e.what()); }
}

}  // namespace playlists
