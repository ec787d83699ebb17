// Clip preparation: the inputs of a clip, its key in the play cache, the ffmpeg graph
// and arguments that put every ribbon's rows on one canvas-sized video, and the cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/text_enum.h"
#include "media/probe.h"
#include "playout/show.h"

namespace playout {

// Where a clip's preparation stands: "" (nothing to prepare), "waiting", "preparing",
// "ready" or "error".
enum class prepStatus { None, Waiting, Preparing, Ready, Error };
inline constexpr std::pair<prepStatus, std::string_view> kPrepStatusTexts[] = {{prepStatus::None, ""},
                                                                               {prepStatus::Waiting, "waiting"},
                                                                               {prepStatus::Preparing, "preparing"},
                                                                               {prepStatus::Ready, "ready"},
                                                                               {prepStatus::Error, "error"}};
constexpr std::span<const std::pair<prepStatus, std::string_view>> enumTexts(prepStatus) { return kPrepStatusTexts; }
using PrepStatus = core::TextEnum<prepStatus>;

// The preparation state of one clip.
struct prepState {
  std::string Key;
  PrepStatus Status;
  double Progress = 0;
  std::string Error;
  double Duration = 0;
  std::string Note;
  bool operator==(const prepState&) const = default;
};
core::json::Value toJSON(const prepState& p);

// The side file of a prepared video: its length and stretch notes.
struct prepMeta {
  double Duration = 0;
  std::string Note;
};
core::json::Value toJSON(const prepMeta& m);
void fromJSON(const core::json::Reader& r, prepMeta& m);

// One input of a clip: its trimmed path and what probing it found.
struct prepInput {
  std::string Path;
  media::VideoInfo Info;
};

// A clip's distinct input paths in first-seen order, and per ribbon of the show the
// index of its input (-1: none; off ribbons and blank files have none).
struct clipUse {
  std::vector<std::string> inputs;
  std::vector<int64_t> use;
};
clipUse clipInputs(const PlayShow& s, const PlayClip& c);

// Returns the clip's prep key: 24 hex digits of the SHA-256 of its key document (the
// inputs' paths, sizes and times, the use list, every ribbon and the canvas).
std::string prepKey(const PlayShow& s, const PlayClip& c);

// Returns the longest probed duration among the inputs; 0 when none is known.
double clipLength(const std::vector<prepInput>& inputs);

// Returns the filter graph that lays every used ribbon's rows on a black canvas.
std::string playGraph(const std::vector<prepInput>& inputs, const std::vector<int64_t>& use, double length,
                      const PlayShow& s);

// Returns the ffmpeg arguments (without the program) that write the clip to out.
std::vector<std::string> prepArgs(const std::vector<prepInput>& inputs, const std::vector<int64_t>& use, double length,
                                  const PlayShow& s, const std::string& out);

// Returns the play cache: "Lumastrider/playout" in the user's cache folder.
core::Result<std::filesystem::path> playCacheDir();

// Returns the side file at path when it reads and has a duration above 0.
std::optional<prepMeta> readPrepMeta(const std::filesystem::path& path);

// Returns the side file of key when the key's video is in the cache beside it.
std::optional<prepMeta> cachedClip(const std::filesystem::path& cache, std::string_view key);

// Removes every entry of the play cache last modified more than 30 days ago.
void cleanPlayCache();

// Returns text with its first letter in upper case.
std::string upperFirst(std::string text);

}  // namespace playout
