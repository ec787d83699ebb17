// Music tracks for designs: uploads into the music folder, one analysis per version
// of a file kept for the whole run, and the track's bytes for the page's player.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/server.h"
#include "core/proc.h"
#include "core/result.h"
#include "design/music_info.h"

namespace design {

inline constexpr uint64_t kMaxMusicBytes = uint64_t(2) << 30;  // 2 GiB

// Returns the folder "Music" inside the designs folder.
std::string musicFolder();

// Returns whether the SHA-256 of the file at path is digest (hex); false when it can't be read.
bool sameHash(const std::string& path, const std::string& digest);

// Returns the free name for candidate k of a stored track: the name itself for k = 1,
// else "stem (k).ext".
std::string candidateName(const std::string& name, int k);

// The analyses of this run and the three music routes.
class musicLibrary {
 public:
  explicit musicLibrary(app::app& a) : a_(a) {}

  // The analysis of one file, made once per path, size and modification time.
  core::Result<musicInfo> musicRead(const std::string& path);
  // "/api/design/audio/add?name=…": the body is the file.
  core::Result<core::json::Value> musicAdd(const app::Request& req);
  // "/api/design/audio/open": {"path"}.
  core::Result<core::json::Value> musicOpen(const app::Request& req);
  // "/api/design/audio/file?path=…&t=…": the bytes of an analysed track.
  void musicFile(const app::Request& req, app::Response& res);

 private:
  app::app& a_;
  std::mutex mu_;  // the cache's mutex: held only to look up, store and scan
  std::map<std::string, musicInfo> cache_;
};

}  // namespace design
