/*
 * Merges a signed venue list into the user's saved screens from three inputs: the saved list, a
 * base and the new list. The base is what tells a board the user deleted from one that is new.
 * applyVenues does this for a fresh token and then replaces the cached list, which becomes the
 * base of the next call. rebaseVenues does it once, with the cached list as the new one. Both
 * write the saved list before they touch the feed status.
 */
#include "screens/venuemerge.h"

#include <time.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "app/diag.h"
#include "app/feed.h"
#include "app/paths.h"
#include "app/signed.h"
#include "core/fs.h"
#include "screens/merge.h"
#include "screens/saved.h"
#include "screens/venuefeed.h"
#include "screens/venues.h"

namespace screens {

namespace {

int64_t nowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The note the page shows: "Venue list updated: added …".
std::string venueNote(std::string summary) {
  // The summary must not be empty, which both callers check. Only the first letter changes: "Added
  // V (L)" becomes "added V (L)".
  summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
  return "Venue list updated: " + summary;
}

}  // namespace

std::string venueListDate(int64_t unixSeconds) {
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  ::localtime_r(&t, &tm);
  return fmt::format("{} {} {}", tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900);
}

core::Result<> applyVenues(app::app& a, std::string_view token) {
  auto payload = app::verifySigned("LSV1", token);
  if (!payload) return std::unexpected(payload.error());
  auto doc = core::json::decode<venuesDoc>(*payload);
  if (!doc || doc->Screens.empty()) return core::fail("empty venue list");
  // Read before writeVenuesFeed below replaces it, since the old list is the merge base.
  venuesDoc cached = cachedVenues();

  std::lock_guard lock(a.screensLock);
  auto saved = readSavedScreens();
  // The last cached list comes first as the base; failing that, it is worked out from the saved
  // rows and the built-in table.
  std::vector<Screen> base = !cached.Screens.empty() ? std::move(cached.Screens)
                             : saved                 ? listBase(*saved, builtinScreens())
                                                     : builtinScreens();
  // Without a saved list the base stands in for it, only to count what changed.
  auto [merged, res] = mergeScreens(saved ? *saved : base, base, doc->Screens);
  // The saved list goes first: if this write fails, the cached list is still the old one and the
  // same token can be merged again from the same base.
  if (saved) {
    if (auto w = writeSavedScreens(merged); !w) return w;
  }
  if (auto w = writeVenuesFeed(token); !w) {
    // "screens.json" already holds the merge: the page must still reload it.
    if (saved) a.feed.set([](app::feedStatus& f) { ++f.ScreensRev; });
    return w;
  }
  std::string summary = res.String();
  app::logf(app::kOk, "Venue list version {} from {}: {}", doc->Rev, venueListDate(doc->Date),
            summary.empty() ? "no changes for this computer." : summary);
  int64_t at = nowMillis();
  a.feed.set([&](app::feedStatus& f) {
    ++f.ScreensRev;
    f.VenuesRev = doc->Rev;
    // With no changes the earlier note and its time stay, while the revisions are still set.
    if (!summary.empty()) {
      f.VenueNote = venueNote(summary);
      f.VenueNoteAt = at;
    }
  });
  return {};
}

namespace {

// The rebase under screensLock; returns false when a failed write should leave the
// marker unwritten.
bool rebaseSaved(app::app& a, const std::vector<Screen>& cached) {
  std::lock_guard lock(a.screensLock);
  auto saved = readSavedScreens();
  if (!saved) return true;
  const auto& retired = retiredScreenKeys();
  bool old = false;
  // Only rows with Slot 0 count, so a custom row whose key happens to match doesn't start a
  // rebase.
  for (const Screen& s : *saved) old = old || (s.Slot == 0 && retired.contains(screenKey(s)));
  if (!old) return true;
  auto [merged, res] = mergeScreens(*saved, listBase(*saved, cached), cached);
  if (auto w = writeSavedScreens(merged); !w) {
    app::logf(app::kWarn, "Couldn't update the screen list: {}", w.error().message);
    return false;
  }
  std::string summary = res.String();
  if (summary.empty()) return true;
  app::logf(app::kOk, "Screen list brought up to date with the venue list: {}", summary);
  int64_t at = nowMillis();
  a.feed.set([&](app::feedStatus& f) {
    ++f.ScreensRev;
    f.VenueNote = venueNote(summary);
    f.VenueNoteAt = at;
  });
  return true;
}

}  // namespace

void rebaseVenues(app::app& a) {
  auto dir = app::configDir();
  if (!dir) return;
  std::filesystem::path marker = *dir / "venues-rebased.txt";
  std::error_code ec;
  // An error while looking for the marker also ends the call.
  if (std::filesystem::exists(marker, ec) || ec) return;
  venuesDoc cached = cachedVenues();
  // An empty cached list skips the rebase and still gets the marker.
  if (!cached.Screens.empty() && !rebaseSaved(a, cached.Screens)) return;
  if (core::fs::makeDirs(*dir)) (void)core::fs::atomicWrite(marker, "1\n");
}

}  // namespace screens
