/*
 * Converts update offers to and from JSON and the feed status to JSON only, and guards the one
 * shared status with a mutex. Writers change it in place through set; readers get a copy from
 * snapshot and can serialise it without holding the lock.
 */
#include "app/feed.h"

#include "app/settings.h"

namespace app {

core::json::Value toJSON(const updateInfo& u) {
  return core::json::Writer()
      .put("v", u.V)
      .put("n", u.N)
      .put("d", u.D)
      .put("p", u.P)
      .put("z", u.Z)
      .put("h", u.H)
      .omitEmpty("bin", u.Bin)
      .omitEmpty("binHash", u.BinHash)
      .done();
}

void fromJSON(const core::json::Reader& r, updateInfo& u) {
  r("v", u.V);
  r("n", u.N);
  r("d", u.D);
  r("p", u.P);
  r("z", u.Z);
  r("h", u.H);
  r("bin", u.Bin);
  r("binHash", u.BinHash);
}

core::json::Value toJSON(const feedStatus& f) {
  return core::json::Writer()
      .put("version", f.Version)
      .put("screensRev", f.ScreensRev)
      .put("venuesRev", f.VenuesRev)
      .omitEmpty("venueNote", f.VenueNote)
      .omitEmpty("venueNoteAt", f.VenueNoteAt)
      .omitEmpty("update", f.Update)
      .put("updateReady", f.UpdateReady)
      .omitEmpty("updatePct", f.UpdatePct)
      .omitEmpty("updateError", f.UpdateError)
      .omitEmpty("updated", f.Updated)
      .omitEmpty("checked", f.Checked)
      .omitEmpty("checkError", f.CheckError)
      .omitEmpty("ownWindow", f.OwnWindow)
      .omitEmpty("servicesOff", f.ServicesOff)
      .done();
}

void feedBoard::set(const std::function<void(feedStatus&)>& change) {
  // Held while change runs, and not recursive: a change that calls set or snapshot on the same
  // board would deadlock.
  std::lock_guard lock(mu_);
  change(status_);
}

feedStatus feedBoard::snapshot() const {
  std::lock_guard lock(mu_);
  feedStatus s = status_;
  s.Version = settings().version;
  if (s.Update) {
    // Clears the copy only, so status_ keeps both values; once empty, toJSON leaves them out.
    s.Update->Bin.clear();
    s.Update->BinHash.clear();
  }
  return s;
}

}  // namespace app
