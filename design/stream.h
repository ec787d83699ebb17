// Frame streams: raw RGBA frames drawn by the page, sent in batches over many requests
// into one ffmpeg that writes an RGB H.264 clip in MOV, optionally with music. A
// watchdog drops streams the page has abandoned.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"
#include "design/fed_process.h"
#include "design/staged_clip.h"
#include "design/stall_limit.h"

namespace design {

inline constexpr int kMaxStreamW = 32768, kMaxStreamH = 1080;
inline constexpr int kMaxX264W = 16384;  // libx264rgb refuses wider frames
inline constexpr size_t kFramesBodyCap = (size_t(256) << 20) + 1;

// The track under a stream's clip.
struct streamMusic {
  std::string Path;
  double From = 0;  // seconds into the track
  int Ltc = 0;      // 0: no timecode; 1 or 2: the channel (from 1) that carries it
};
void fromJSON(const core::json::Reader& r, streamMusic& m);

// The body of "/api/design/stream/open".
struct streamOpen {
  std::string Name, Folder, Design, File;
  int64_t W = 0, H = 0;
  double FPS = 0;
  int64_t Frames = 0;
  std::optional<streamMusic> Music;
};
void fromJSON(const core::json::Reader& r, streamOpen& o);

// Checks size, frame rate and length in that order.
core::Result<> validStream(const streamOpen& o);

// Returns ffmpeg's arguments for a stream written to out; the music's path, when there
// is music, is an existing regular file.
std::vector<std::string> streamArgs(const streamOpen& o, const std::string& out);

// One open stream.
struct frameStream {
  using clock = std::chrono::steady_clock;
  std::mutex mu;  // guards everything below but the fixed fields
  int64_t w = 0, h = 0, frames = 0;  // fixed at the open
  int64_t sent = 0;
  std::vector<uint8_t> last, next;  // the last frame written, and the one being read
  std::string out;                  // the final name, fixed at the open
  std::unique_ptr<fedProcess> proc;
  std::unique_ptr<stagedClip> clip;  // out, written under its temporary name
  std::unique_ptr<stallLimit> limit;  // the stream's time limit; reset releases it
  clock::time_point began, lastAt;
  bool ended = false;    // closed or dropped
  std::string failure;   // why ffmpeg stopped taking frames
  std::stop_source watch;  // ends the watchdog
};

struct streamLimits {
  std::chrono::steady_clock::duration period = std::chrono::seconds(20);
  std::chrono::steady_clock::duration idle = std::chrono::seconds(180);
  std::chrono::steady_clock::duration life = std::chrono::hours(4);
};

// The open streams and their three routes.
class streamTable {
 public:
  explicit streamTable(app::app& a, streamLimits limits = {}) : a_(a), limits_(limits) {}
  // Ends every watchdog and stream still open.
  ~streamTable();
  streamTable(const streamTable&) = delete;
  streamTable& operator=(const streamTable&) = delete;

  // "/api/design/stream/open": answers {"id", "path"}.
  core::Result<core::json::Value> open(const app::Request& req);
  // "/api/design/stream/frames?id=…": answers {"sent"}.
  core::Result<core::json::Value> frames(const app::Request& req);
  // "/api/design/stream/close": answers {"folder", "info", "path"} or {"cancelled": true}.
  core::Result<core::json::Value> close(const app::Request& req);

  // Returns the stream registered under id, or null.
  std::shared_ptr<frameStream> streamOf(const std::string& id);

 private:
  void watch(std::stop_token stop, const std::string& id, std::shared_ptr<frameStream> s);

  app::app& a_;
  const streamLimits limits_;
  std::mutex mu_;  // the streams lock: guards open_ only
  std::map<std::string, std::shared_ptr<frameStream>> open_;

  struct watcher {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex watchersMu_;
  std::list<watcher> watchers_;
};

}  // namespace design
