// Logo level check and leveller: finds repeated logos that ride above or below the
// first copy of their kind, and writes a copy of the video with them lined up.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "media/leveler.h"
#include "media/probe.h"

namespace media {

// The result of the level check.
struct LevelInfo {
  bool Checked = false;  // the check ran on the source's frames
  bool Level = false;    // it ran and confirmed no misplaced copy
  int64_t Max = 0;       // largest offset in pixels of a confirmed misplaced copy
  double From = 0;       // seconds: first analysed frame with one
  double To = 0;         // seconds: last such frame plus one interval (0.2)
  double Share = 0;      // fraction of analysed frames with one
  std::vector<int64_t> X;  // start columns of the worst frame's misplaced copies, ascending
  int64_t Repeats = 0;   // copies counted in the worst frame
  std::string Note;      // "not a ribbon design", or the check's error (set by the probe)

  // Returns the level description for the probe's log line and the command line.
  std::string Describe() const;
};

// Describe of a result that may be absent.
std::string Describe(const LevelInfo* l);

core::json::Value toJSON(const LevelInfo& l);

// Returns "Repeated logos lined up in <moved> of <total> frames".
std::string levelNote(int64_t moved, int64_t total);

// Returns the check's verdict on the move lists of frames analysed 5 a second.
LevelInfo levelResult(const std::vector<lvMoves>& frames);

// Checks the first 60 seconds of a ribbon-shaped source at 5 frames a second.
core::Result<LevelInfo> CheckLevel(const std::string& ffmpeg, const VideoInfo& v);
// The same on a given number of analysis threads (0: as many as fit).
core::Result<LevelInfo> checkLevel(const std::string& ffmpeg, const VideoInfo& v, int workers);

// Writes a lossless copy of v to out with the misplaced copies moved back onto the
// rows of their reference; returns the number of frames in which one was moved.
core::Result<int64_t> LevelVideo(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& v,
                                 const std::string& out, const std::function<void(double)>& progress);

// Probes the levelled copy of src written to path. It keeps src's Name and tbr: the
// copy runs steadily at src's rate, and whether src varied decides the timecode rate.
core::Result<VideoInfo> probeLevelled(const std::string& ffmpeg, const std::string& path, const VideoInfo& src);

// The temporary file of a levelled copy: an empty "lumastrider-level-*.mkv" in the
// system's temporary folder, removed when the object goes, whatever happened.
class levelTemp {
 public:
  // Makes the file; fails with the system's reason.
  static core::Result<levelTemp> make();
  levelTemp(levelTemp&& o) noexcept : path_(std::exchange(o.path_, {})) {}
  levelTemp& operator=(levelTemp&&) = delete;
  ~levelTemp();
  const std::string& path() const { return path_; }

 private:
  explicit levelTemp(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace media
