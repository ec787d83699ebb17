// The show: the ribbons on the output canvas, the canvas settings, the loop and the
// cue buttons; its file, its default and the normalisation every show gets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/text_enum.h"

namespace playout {

// How a cue plays: "once" or "hold" (repeated until the next command); "" for loop items.
enum class cueMode { None, Once, Hold };
inline constexpr std::pair<cueMode, std::string_view> kCueModeTexts[] = {
    {cueMode::None, ""}, {cueMode::Once, "once"}, {cueMode::Hold, "hold"}};
constexpr std::span<const std::pair<cueMode, std::string_view>> enumTexts(cueMode) { return kCueModeTexts; }
using CueMode = core::TextEnum<cueMode>;

// One ribbon on the canvas. Numbers are 64-bit so that no posted value wraps.
struct PlayRibbon {
  std::string Name;
  int64_t W = 0, H = 0;
  int64_t X0 = 0;  // canvas column of the first row
  int64_t Y = 0;   // canvas line of the first row
  bool Off = false;
  bool operator==(const PlayRibbon&) const = default;
};

// The canvas.
struct PlayOutput {
  int64_t W = 0, H = 0;
  int64_t RowW = 0;  // the row width asked for; see rowWidth
  double FPS = 0;    // 0 stands for 50
  double Fade = 0;   // seconds of cross-fade
  std::string NDIName;
  bool SyphonFlip = false;
  bool operator==(const PlayOutput&) const = default;
  // Returns the NDI source name to use: the cleaned NDIName, or "Lumastrider".
  std::string ndiName() const;
};

// One loop item or cue.
struct PlayClip {
  std::string ID;
  std::string Name;
  std::map<std::string, std::string> Files;  // ribbon name → file path
  CueMode Mode;
  std::string Colour;                        // cues: "#rrggbb"
  std::string Sponsor;                       // loop items made from a playlist period
  bool operator==(const PlayClip&) const = default;
};

// Set when the loop was made from a playlist period: every loop play is then logged.
struct PlayShowPlaylist {
  std::string Match;
  std::string Date;
  std::string Period;
  std::map<std::string, std::string> Screens;  // ribbon name → playlist screen name
  bool operator==(const PlayShowPlaylist&) const = default;
};

struct PlayShow {
  std::string Venue;
  std::vector<PlayRibbon> Ribbons;
  PlayOutput Output;
  std::vector<PlayClip> Loop;
  std::vector<PlayClip> Cues;
  std::optional<PlayShowPlaylist> Playlist;
  bool operator==(const PlayShow&) const = default;
};

core::json::Value toJSON(const PlayRibbon& r);
core::json::Value toJSON(const PlayOutput& o);
core::json::Value toJSON(const PlayClip& c);
core::json::Value toJSON(const PlayShowPlaylist& p);
core::json::Value toJSON(const PlayShow& s);
void fromJSON(const core::json::Reader& r, PlayRibbon& out);
void fromJSON(const core::json::Reader& r, PlayOutput& out);
void fromJSON(const core::json::Reader& r, PlayClip& out);
void fromJSON(const core::json::Reader& r, PlayShowPlaylist& out);
void fromJSON(const core::json::Reader& r, PlayShow& out);

// Returns the row width in use: RowW when it lies in 1..W, else W.
int64_t rowWidth(const PlayOutput& o);
// Returns the frame rate in use: FPS, or 50 when it is 0 or less.
double showFPS(const PlayOutput& o);

// Returns the show used when there is none: 1920 × 1080 at 50 fps, no ribbons, an
// empty loop and the cues Goal, Fan cam and DJ.
PlayShow defaultShow();

// The nanoseconds part (0..999999999) of a clock's time; new ids are made from it.
using nanosFunc = std::function<int64_t()>;
int64_t wallNanos();

// Returns a pasted path without the blanks around it and then without the quotation
// marks at its ends.
std::string_view pastedPath(std::string_view path);

// Returns the NDI name without brackets and control characters, trimmed, at most 60
// code points.
std::string cleanNDIName(std::string_view name);

// Returns the show normalised: unique valid ids over loop and cues, maps and lists
// never null, cue modes "once" or "hold", loop items without mode or colour, the NDI
// name cleaned. A replacement id is "c" + nanos + the item's index, drawn again while
// it is taken.
PlayShow tidyShow(PlayShow s, const nanosFunc& nanos = wallNanos);

// Returns the show's folder: "playout" in the configuration folder. Not created here.
core::Result<std::filesystem::path> playoutDir();

// Returns the saved show, tidied; the default show when the file is missing, does not
// read or has an output width of 0. Never fails and writes nothing.
PlayShow loadShow();

// Writes "show.json" (one space per level, 0644) through "show.json.tmp" and a
// rename; on failure the earlier file stays as it was.
core::Result<> saveShow(const PlayShow& s);

// Saves the show, logging a failure as a warning; the show in memory goes on.
void saveShowOrWarn(const PlayShow& s);

}  // namespace playout
