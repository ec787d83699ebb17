// Encoding one pattern file: the generator's raw frames piped into ffmpeg, written as
// H.264, HAP and ProRes with silent sound (or timecode for the sync test), then the
// MP4 copy.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/audio.h"
#include "media/ffmpeg.h"
#include "patterns/gen.h"
#include "screens/options.h"
#include "screens/targets.h"

namespace patterns {

// Returns a frame rate for ffmpeg's raw input: the NTSC rates as exact fractions,
// else the number in its shortest plain form.
std::string fpsArg(double fps);

// Returns the part's options as its file is made: the pattern's own length, timecode
// only for the sync test (from its start), and a striped picture's grown bitrate.
screens::Options patternOptions(const patternGen& g, screens::Options opt);

// Returns the ffmpeg arguments for the files of outs, with opt from patternOptions;
// fails with "no file types to make".
core::Result<std::vector<std::string>> patternArgs(const patternGen& g, const screens::Options& opt,
                                                   const media::audioSetup& audio, const screens::Outputs& outs);

// Makes the files of one pattern part; reports 1 once all of them are made.
core::Result<> makePattern(std::stop_token stop, const std::string& ffmpeg, const patternGen& g,
                           const media::ProgressFunc& progress, const screens::Options& opt,
                           const screens::Outputs& outs);

}  // namespace patterns
