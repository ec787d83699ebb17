// The records a conversion passes through: the request the page posts, the answer to
// a probe, the parts a job is cut into and the job slot the page polls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.h"
#include "core/json.h"
#include "core/text_enum.h"
#include "media/level.h"
#include "media/probe.h"
#include "media/scroll.h"
#include "media/stitch.h"
#include "media/tile.h"
#include "screens/options.h"
#include "screens/screens.h"
#include "screens/targets.h"

namespace jobs {

// One picked full-length file: a venue and the name of one of its definitions.
struct fullPick {
  std::string Venue;
  std::string Name;
};
void fromJSON(const core::json::Reader& r, fullPick& p);

// The body of "/api/start" and "/api/preview".
struct jobRequest {
  std::string Path;
  std::string OutDir;  // empty: next to the source
  std::vector<screens::Screen> Screens;
  std::vector<screens::Size> Sizes;  // custom sizes, each a ticked screen of that size
  screens::Options Options;
  bool PreviewVideo = false;
  bool Stripped = false;
  int64_t StripStart = 0;  // 0 to 1919; 0 when Stripped is off
  double At = 0;           // "/api/preview" only
  std::vector<fullPick> FullLengths;
};
void fromJSON(const core::json::Reader& r, jobRequest& j);

// The answer of "/api/pick" and "/api/probe".
struct probeResult {
  media::VideoInfo Info;
  std::string Background = "#000000";
  media::ScrollInfo Scroll;
  media::LevelInfo Level;
};
core::json::Value toJSON(const probeResult& p);

// The work of one full-length file.
struct stitchJob {
  media::stitchPlan plan;
  std::vector<std::string> tiles;  // tile files in the definition's tile order
  std::string from;                // the tiles' source names, joined by " + "
  screens::Options opt;
  double fps = 0;
  screens::Outputs outs;
};

// Where an output stands.
enum class OutputStatus { Unset, Waiting, Analysing, Running, Done, Error };
inline constexpr std::pair<OutputStatus, std::string_view> kStatusTexts[] = {
    {OutputStatus::Unset, ""},          {OutputStatus::Waiting, "waiting"}, {OutputStatus::Analysing, "analysing"},
    {OutputStatus::Running, "running"}, {OutputStatus::Done, "done"},       {OutputStatus::Error, "error"},
};
constexpr std::span<const std::pair<OutputStatus, std::string_view>> enumTexts(OutputStatus) { return kStatusTexts; }
using Status = core::TextEnum<OutputStatus>;

// One output of a job as the page sees it.
struct outputState {
  screens::Size Size;
  std::vector<std::string> Screens;
  std::string Spec;
  std::string Path;
  std::vector<std::string> Files;
  media::Layout Layout;
  double Progress = 0;
  jobs::Status Status;  // "waiting", "analysing", "running", "done", "error"
  screens::Fit Mode;    // the resolved fill mode
  std::string Note;
  std::string Error;
  std::string Stage;
  double Weight = 0;
  std::string Source;
};
core::json::Value toJSON(const outputState& o);

// The job slot; the application object holds it and its mutex guards it.
struct jobState {
  bool Running = false;
  std::optional<std::vector<outputState>> Outputs;  // null before the first job of the run
  int64_t Started = 0;   // Unix ms
  int64_t Finished = 0;  // Unix ms; 0 while the job runs
  int64_t Now = 0;       // set only in the copy "/api/status" answers
};
core::json::Value toJSON(const jobState& j);

struct jobPart;
struct jobRunner;

// A part of a kind that a later subsystem defines (test patterns, playlist files):
// it brings its own records, plan line and run, so the runner needs no change for it.
class customPart {
 public:
  virtual ~customPart() = default;
  // Returns the part's records, each "waiting".
  virtual std::vector<outputState> records() const = 0;
  // Returns the line the job's plan logs for the part.
  virtual std::string planLine() const = 0;
  // Makes the part's files into the records from first on.
  virtual void run(jobRunner& r, std::stop_token stop, const jobPart& part) = 0;
};

// One part of a job: a video with its targets, a full-length stitch or a custom part.
struct jobPart {
  // A video part.
  jobRequest req;
  media::VideoInfo info;
  std::vector<screens::target> targets;
  std::string name;  // output stem path: the folder joined with the source's file name
  // A stitch part.
  std::optional<stitchJob> stitch;
  // A part of a later subsystem.
  std::shared_ptr<customPart> custom;

  int first = 0;  // index of the part's first record; set when the job starts
  int pv = -1;    // index of its preview-video record, or -1

  bool isVideo() const { return !stitch && !custom; }
};

// Returns the work estimate of one output, its weight in the overall progress.
double workOf(int64_t w, int64_t h, double fps, double duration);

// Returns the longest output of a video part: the largest target Duration, a target
// without one counting the source's length; 0 for no targets.
double longest(const media::VideoInfo& src, const std::vector<screens::target>& targets);

// Returns the last path element of each path, in order.
std::vector<std::string> baseNames(const std::vector<std::string>& paths);

}  // namespace jobs
