// The feed status: the online-service status the page polls through "/api/feed".
// The app object holds it because start-up and the venue merge write it before the
// online services exist; every change goes through feedBoard::set under its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/json.h"

namespace app {

// An update offer as the online service signs it and as the program keeps it.
struct updateInfo {
  std::string V;    // "v": version, dotted numbers
  std::string N;    // "n": release notes
  int64_t D = 0;    // "d": release date, carried along
  std::string P;    // "p": platform
  int64_t Z = 0;    // "z": size of the gzip file
  std::string H;    // "h": SHA-256 of the gzip file
  std::string Bin;  // "bin": the unpacked executable; omitted when empty
  // "binHash": SHA-256 of the unpacked executable, checked again before it is swapped
  // in; omitted when empty. Bin and BinHash live only in the pending file.
  std::string BinHash;
};
core::json::Value toJSON(const updateInfo& u);
void fromJSON(const core::json::Reader& r, updateInfo& u);

struct feedStatus {
  std::string Version;
  int64_t ScreensRev = 0;
  int64_t VenuesRev = 0;
  std::string VenueNote;  // omitted when empty
  int64_t VenueNoteAt = 0;  // omitted when 0
  std::optional<updateInfo> Update;  // omitted when none
  bool UpdateReady = false;
  double UpdatePct = 0;  // omitted when 0
  std::string UpdateError;  // omitted when empty
  std::string Updated;  // omitted when empty
  int64_t Checked = 0;  // omitted when 0
  std::string CheckError;  // omitted when empty
  bool OwnWindow = false;  // omitted when false; set only by "/api/feed"
  // Why this build has no online services ("servicesOff"); omitted when empty. Set once
  // at start, so the page shows a plain state instead of failing at every action.
  std::string ServicesOff;
};
core::json::Value toJSON(const feedStatus& f);

// The feed status under its lock.
class feedBoard {
 public:
  // Runs change once on the feed status under the feed lock. Lock order: the
  // saved-screens lock before the feed lock; the log's lock after it.
  void set(const std::function<void(feedStatus&)>& change);
  // Returns a copy of the feed status with "version" filled in and "bin" and "binHash"
  // removed.
  feedStatus snapshot() const;

 private:
  mutable std::mutex mu_;
  feedStatus status_;
};

}  // namespace app
