// Stripped version: a ribbon cut into rows 1920 px wide and stacked from the top
// left of a black 1920 × 1080 frame, so that all of it shows in one HD picture.
#pragma once

#include <stop_token>
#include <string>

#include "core/result.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "screens/options.h"
#include "screens/screens.h"
#include "screens/targets.h"

namespace media {

// Returns the files of a target's stripped version: one H.264 file, with an MP4
// copy when the target has one.
screens::Outputs strippedFor(const screens::Outputs& o);

// Returns the rows a W-wide output needs when its first row starts s columns in.
int64_t stripRows(int64_t w, int64_t s);

// Returns the sentence for the output's note on its stripped version.
std::string stripNote(const screens::Size& size, int64_t s);

// Returns the filter graph that lays the rows of input 0 on the black frame,
// ending with the label "[v]".
std::string stripGraph(const screens::Size& size, int64_t s, double fps);

// Makes the stripped version of input (a file the target has just made) at output,
// its sound copied; the caller makes the MP4 copy afterwards.
core::Result<> makeStripped(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src,
                            const screens::Size& size, int64_t s, const ProgressFunc& progress,
                            const screens::Options& opt, const std::string& input, const std::string& output);

}  // namespace media
