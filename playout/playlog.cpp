/*
 * Logs a clip's play for the proof of play, with one record for each ribbon that showed a file of
 * it. The records are made from the current show and then handed to the writer task, which does
 * the recording.
 */
#include <chrono>
#include <vector>

#include "app/diag.h"
#include "core/text.h"
#include "playlists/playlog.h"
#include "playout/controller.h"

namespace playout {

void controller::logPlay(bool cut, double seconds, const PlayClip& c) {
  const PlayShow& show = *st.show;
  // Written as !(seconds > 0) so that a NaN is turned away along with zero and negative lengths.
  if (!show.Playlist || c.Sponsor.empty() || !(seconds > 0)) return;
  const PlayShowPlaylist& pl = *show.Playlist;
  // The start is worked out backwards from the present, so this has to be called as the play ends.
  const auto began =
      std::chrono::system_clock::time_point(std::chrono::milliseconds(clock_.wallMs())) -
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<playlists::PlayRecord> records;
  for (const PlayRibbon& r : show.Ribbons) {
    auto f = c.Files.find(r.Name);
    if (r.Off || f == c.Files.end() || core::jsTrim(f->second).empty()) continue;
    // A ribbon that was matched to no playlist screen is logged under its own name.
    auto screen = pl.Screens.find(r.Name);
    records.push_back({.at = playlists::localPlayTime(began),
                       .seconds = seconds,
                       .sponsor = c.Sponsor,
                       .name = c.Name,
                       .period = pl.Period,
                       .screen = screen == pl.Screens.end() ? r.Name : screen->second,
                       .file = std::string(core::jsTrim(f->second)),
                       .match = pl.Match,
                       .date = pl.Date,
                       .source = "player",
                       .cut = cut});
  }
  if (records.empty()) return;
  // Written on the writer task, after every save and play queued before it.
  writer_.post([name = c.Name, records = std::move(records)]() mutable {
    for (auto& rec : records) {
      if (auto w = playlists::recordPlay(std::move(rec)); !w) {
        app::logf(app::kWarn, "Playout: couldn't log {} for the proof of play: {}", name, w.error().message);
        // The first failure drops the clip's remaining records, so one play gives at most one
        // warning.
        return;
      }
    }
  });
}

}  // namespace playout
