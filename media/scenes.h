// Scene starts: hard cuts and fades through dark frames in the first 60 seconds of a
// source, and the per-scene smart-extend plan for sources whose shots repeat at
// different widths.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/probe.h"
#include "media/smart.h"

namespace media {

// Returns the mean luma of each column's h pixels.
std::vector<float> frameProfile(const uint8_t* frame, int w, int h);

// Returns the mean luma range down the columns 0, step, 2 × step, … below w.
double frameDetail(const uint8_t* frame, int w, int h, int step);

// The three numbers scene detection keeps per frame, fed one frame at a time.
class sceneMeter {
 public:
  void add(const uint8_t* frame, int w, int h);
  std::vector<double> detail, spread, change;

 private:
  std::vector<float> prev_;
};

// Returns the scene starts in seconds found in the per-frame values of n frames at fps
// frames a second: darkest frames of fades and hard cuts, thinned to 0.5 s apart.
std::vector<double> pickSceneStarts(const sceneMeter& m, double fps);

// Returns the scene starts of a source; never fails (no starts when anything goes wrong).
std::vector<double> findSceneStarts(const std::string& ffmpeg, const VideoInfo& v);

// Returns findSceneStarts through a per-file cache, empty results included.
std::vector<double> sceneStarts(const std::string& ffmpeg, const VideoInfo& v);

// Returns the plan of analysis frames (4 a second from the start) for an output outW
// wide: the whole sample's plan, or one plan per scene when the scenes need their own.
core::Result<SmartPlan> planScenes(const std::string& ffmpeg, const VideoInfo& v, std::span<const Frame> frames, int w,
                                   int h, int outW);

// The same with the scene starts given.
core::Result<SmartPlan> planScenesAt(const std::vector<double>& starts, std::span<const Frame> frames, int w, int h,
                                     int outW);

}  // namespace media
