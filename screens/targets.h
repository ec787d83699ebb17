// Output targets of a job and their file names: the job options specialised per
// screen, screens that get identical output grouped into one target, each target's
// name suffix that keeps its files apart from earlier targets', and the paths.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "screens/options.h"
#include "screens/screens.h"

namespace screens {

// The output paths of one screen of a target; empty when that type is not made.
struct Outputs {
  std::string H264;    // ".mov" or ".mp4"
  std::string MP4;     // MP4 copy beside a ".mov" when both are chosen
  std::string HAP;     // "_HAP.mov"
  std::string ProRes;  // "_ProRes.mov"

  // Returns the non-empty paths in the order MP4, H264, HAP, ProRes.
  std::vector<std::string> list() const;
  bool operator==(const Outputs&) const = default;
};

// One output size of a job with the screens that share it.
struct target {
  screens::Size Size;                // of the first screen
  std::vector<screens::Screen> Screens;  // in the order given
  Options Opt;                       // screenOptions of the first screen; Suffix set by nameTargets

  // Returns every output path of the target over its distinct file sets.
  std::vector<std::string> files(std::string_view src) const;
  // Returns the description, e.g. "25 fps · 15 s · MP4 + HAP · timecode on the right channel".
  std::string Spec(double srcFPS) const;
};

// Returns the job options as they apply to one screen.
Options screenOptions(const Screen& s, const Options& job);

// Returns the targets for the screens that suit the job's content kind, in order of
// their first screen; screens share a target when size, rate, length, format,
// timecode, fit and visible sections are all equal. srcFPS is the source's rate.
std::vector<target> groupTargets(double srcFPS, const std::vector<Screen>& screens, const Options& job);

// Sets each target's Suffix so that no two targets write the same file (compared
// without regard to letter case). Fails when a target finds no free name, or when a
// file name would be longer than the file system allows.
core::Result<> nameTargets(std::string_view src, std::vector<target>& targets, double srcFPS);

// Returns the first screen's file set and the further distinct sets, in screen order.
std::pair<Outputs, std::vector<Outputs>> filesFor(std::string_view src, const target& t);

// Returns the path of one screen's output without suffix and extension.
std::string screenBase(std::string_view src, int64_t w, int64_t h, bool byVenue, const Screen& s);

// Returns the four paths for a stem path and target options.
Outputs outputsFor(std::string_view stem, const Options& opt);

// Checks that a size can be made in the types of a format text.
core::Result<> validSize(const screens::Size& size, std::string_view format);

}  // namespace screens
