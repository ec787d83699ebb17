// Videos placed in designs: each decoded once, in the background, into numbered pictures
// in the "Designer videos" cache, and served to the page frame by frame while it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/server.h"
#include "core/json.h"
#include "core/result.h"
#include "design/video_clip.h"

namespace design {

inline constexpr uint64_t kVideoCacheCap = uint64_t(12) << 30;  // the whole cache
inline constexpr uint64_t kVideoBudget = uint64_t(3) << 30;     // one decode's frames
inline constexpr uint64_t kMaxUploadBytes = uint64_t(8) << 30;

// Returns the budget of one decode: kVideoBudget, or the bytes LS_VIDEO_BUDGET gives
// (tests make it small).
uint64_t videoBudget();

// Returns $XDG_CACHE_HOME/Lumastrider/Designer videos.
std::string videoCacheFolder();

// Removes the oldest cache folders until the cache holds at most cap bytes, never one
// whose key open() says is open.
void videoTidy(const std::string& cache, uint64_t cap, const std::function<bool(const std::string& key)>& open);

// One decode: its clip under its own mutex and its cache folder.
struct videoJob {
  std::mutex mu;
  videoClip clip;  // guarded by mu
  std::string dir;
};

// The open videos of this run and their routes.
class videoTable {
 public:
  // budget: the bytes of pictures one decode may write before it is ended.
  videoTable(app::app& a, uint64_t budget = kVideoBudget);

  // Opens a video by path for pictures at most maxH high.
  core::Result<core::json::Value> videoOpen(const std::string& path, int64_t maxH);

  // Returns a snapshot of the clip of id, or nothing when it isn't open.
  std::optional<videoClip> clipOf(const std::string& id);

  // "/api/design/video/pick", "/add", "/upload" and "/status".
  core::Result<core::json::Value> pick(const app::Request& req);
  core::Result<core::json::Value> add(const app::Request& req);
  core::Result<core::json::Value> videoUpload(const app::Request& req);
  core::Result<core::json::Value> videoStatus(const app::Request& req);
  // "/api/design/video/frame?id=…&n=…": the picture of frame n.
  void videoFrame(const app::Request& req, app::Response& res);

 private:
  std::shared_ptr<videoJob> find(const std::string& id);
  // Starts the decoder on a watcher thread of its own; returns once it runs or failed to.
  core::Result<> startDecoder(std::shared_ptr<videoJob> job, double seconds);
  void watch(std::shared_ptr<videoJob> job, double seconds, std::function<void(core::Result<>)> started);

  app::app& a_;
  const uint64_t budget_;
  const std::string cache_;
  std::mutex mu_;  // the video jobs lock: the table only
  std::map<std::string, std::shared_ptr<videoJob>> jobs_;
};

// Returns the number of frames on disk from frame 0 without a gap, looking from
// the count already known.
int64_t countFrames(const std::string& dir, const std::string& ext, int64_t from);

// Returns the clip with "made" raised to what is on disk.
videoClip snapshot(videoJob& job);

}  // namespace design
