/*
 * Turns one period of a playlist into the show's loop. playoutPlaylist decodes the request and
 * plans the playlist, and usePlaylist then has playlistLoop build the items and puts them into a
 * new show. playlistLoop uses ribbonScreens to translate the playlist's files per screen into the
 * show's files per ribbon. An error at any of these steps returns before the show is replaced, so
 * the old loop stays.
 */
#include "playout/playlist.h"

#include "app/diag.h"
#include "core/text.h"
#include "playlists/plan.h"
#include "playout/controller.h"

namespace playout {

namespace {

struct playlistBody {
  playlists::Playlist Playlist;
  std::string Period;
};
void fromJSON(const core::json::Reader& r, playlistBody& b) {
  r("playlist", b.Playlist);
  r("period", b.Period);
}

// "pl" + the spot's number + "-" + the sponsor id's id characters, at most 40 bytes.
std::string itemID(size_t number, std::string_view sponsor) {
  // The number keeps ids apart when a sponsor is booked twice, and it stands first so that the cut
  // to 40 bytes can't remove it. Spot 2 of "B & Co." becomes "pl2-BCo".
  std::string id = "pl" + std::to_string(number) + "-";
  for (char ch : sponsor) {
    // Bytes outside ASCII are dropped as well, so the cut below can't split a character.
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-')
      id += ch;
  }
  return id.substr(0, 40);
}

}  // namespace

std::map<std::string, std::string> ribbonScreens(const std::vector<playlists::PlaylistScreen>& screens,
                                                 const std::vector<PlayRibbon>& ribbons) {
  std::map<std::string, std::string> out;
  for (const PlayRibbon& r : ribbons) {
    // The space makes the match start at a word: "Fascia" fits "Upper Fascia" but not
    // "Superfascia".
    const std::string tail = " " + core::unicodeLower(r.Name);
    // Ordered from the surest match to the weakest. A pass goes through all screens before the
    // next is tried, so an exact name late in the list beats a matching size early in it.
    const std::function<bool(const playlists::PlaylistScreen&)> passes[] = {
        [&](const playlists::PlaylistScreen& s) { return core::equalFold(s.Name, r.Name); },
        [&](const playlists::PlaylistScreen& s) { return core::unicodeLower(s.Name).ends_with(tail); },
        [&](const playlists::PlaylistScreen& s) { return s.W == r.W && s.H == r.H; },
    };
    for (const auto& qualifies : passes) {
      // The first screen in playlist order wins within a pass. Screens aren't used up, so two
      // ribbons may share one; a ribbon without a match gets no entry.
      auto s = std::find_if(screens.begin(), screens.end(), qualifies);
      if (s != screens.end()) {
        out[r.Name] = s->Name;
        break;
      }
    }
  }
  return out;
}

core::Result<playlistLoopResult> playlistLoop(const playlists::playlistPlan& plan, std::string_view period,
                                              const std::vector<PlayRibbon>& ribbons) {
  const auto& periods = plan.Playlist.Periods;
  const playlists::PlaylistPeriod* found = nullptr;
  for (const auto& p : periods) {
    // No break here: when ids repeat, the last one counts.
    if (p.ID == period) found = &p;
  }
  // Names are looked at when no id matched, and here the first match ends the search.
  for (size_t i = 0; !found && i < periods.size(); ++i) {
    if (core::equalFold(periods[i].Name, period)) found = &periods[i];
  }
  if (!found) return core::fail("that period isn’t in the playlist");
  if (ribbons.empty()) return core::fail("set up the ribbons on the output first (Layout, above)");
  const auto screens = ribbonScreens(plan.Playlist.Screens, ribbons);

  playlistLoopResult out;
  bool anyFile = false;
  for (size_t i = 0; i < found->Spots.size(); ++i) {
    const playlists::PlaylistSpot& spot = found->Spots[i];
    // Skipped after i has counted it, so an item's number is the spot's place in the period: a
    // fill spot at 4 makes the next item "pl5-…".
    if (spot.Fill) continue;
    PlayClip c{.ID = itemID(i + 1, spot.Sponsor), .Name = spot.Name, .Sponsor = spot.Sponsor};
    for (const PlayRibbon& r : ribbons) {
      auto screen = screens.find(r.Name);
      if (screen == screens.end()) continue;
      auto file = spot.Files.find(screen->second);
      if (file == spot.Files.end()) continue;
      // A blank path leaves the ribbon out of Files instead of giving it an empty file.
      if (std::string_view path = core::jsTrim(file->second); !path.empty()) c.Files[r.Name] = std::string(path);
    }
    anyFile = anyFile || !c.Files.empty();
    // A spot without a file for these ribbons still becomes an item; the period is refused when
    // this holds for all its spots.
    out.loop.push_back(std::move(c));
  }
  if (out.loop.empty()) return core::failf("no spots are booked in the {}", found->Name);
  if (!anyFile)
    return core::fail(
        "none of the playlist’s screens match the ribbons on the output: check the venue is the same in both");
  out.playlist = {plan.Playlist.Match.Name, plan.Playlist.Match.Date, found->Name, screens};
  return out;
}

core::Result<core::json::Value> controller::usePlaylist(const playlists::playlistPlan& plan, std::string_view period) {
  return change([&]() -> core::Result<bool> {
    // Built inside change, so the ribbons matched are those of the show that gets the new loop.
    auto made = playlistLoop(plan, period, st.show->Ribbons);
    if (!made) return std::unexpected(made.error());
    // Copied out before the moves below empty the result, because the log line needs them.
    const size_t spots = made->loop.size();
    const std::string match = made->playlist.Match, name = made->playlist.Period;
    // The current show is const and shared with its readers, so a copy is altered and then put in
    // its place.
    PlayShow show = *st.show;
    show.Loop = std::move(made->loop);
    show.Playlist = std::move(made->playlist);
    st.show = std::make_shared<const PlayShow>(tidyShow(std::move(show)));
    // The old position counted items of the old loop.
    st.loopAt = 0;
    app::logf(app::kStep, "Playout: the loop is now {}, {} ({} spots), logged for proof of play", match, name, spots);
    return true;
  });
}

core::Result<core::json::Value> playoutPlaylist(controller& p, std::string_view body) {
  auto b = core::json::decode<playlistBody>(body);
  if (!b) return std::unexpected(b.error());
  // Refused before any planning, and a name of nothing but spaces counts as missing.
  if (core::jsTrim(b->Playlist.Match.Name).empty())
    return core::fail("give the match a name in the Playlist section first: the plays are logged under it");
  return p.usePlaylist(playlists::planPlaylist(b->Playlist), b->Period);
}

}  // namespace playout
