// A period of a planned playlist as the playout's loop: one loop item per booked spot,
// playlist screens matched to ribbons, every play of the loop logged for proof of play.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "playlists/playlist.h"
#include "playout/show.h"

namespace playout {

// Returns ribbon name → playlist screen name: the screen of the ribbon's name (case
// ignored), else one whose name ends with " " and the ribbon's name, else one of its size.
std::map<std::string, std::string> ribbonScreens(const std::vector<playlists::PlaylistScreen>& screens,
                                                 const std::vector<PlayRibbon>& ribbons);

struct playlistLoopResult {
  std::vector<PlayClip> loop;
  PlayShowPlaylist playlist;
};
// Returns the loop items of a period (its id, else its name ignoring case) for the ribbons.
core::Result<playlistLoopResult> playlistLoop(const playlists::playlistPlan& plan, std::string_view period,
                                              const std::vector<PlayRibbon>& ribbons);

class controller;

// "/api/playout/playlist": body {"playlist", "period"}; the period becomes the loop.
core::Result<core::json::Value> playoutPlaylist(controller& p, std::string_view body);

}  // namespace playout
