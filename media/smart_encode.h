// The smart-extend encode: a decoding ffmpeg read frame by frame, each frame
// rendered with the plan, and an encoding ffmpeg fed with the rendered frames that
// writes every requested format with the source's sound or silence.
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "core/result.h"
#include "media/audio.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "media/smart.h"
#include "screens/options.h"
#include "screens/targets.h"

namespace media {

// Returns the decoder's arguments: the source at frame rate r and the plan's source
// size as raw RGB on stdout, looped to the options' length when one is set.
std::vector<std::string> smartDecodeArgs(const VideoInfo& v, const SmartPlan& plan, double r,
                                         const screens::Options& o);

// Returns the encoder's arguments: raw RGB frames of the plan's output size on stdin,
// the sound, and one output per file in the order H.264, HAP, ProRes.
std::vector<std::string> smartEncodeArgs(const VideoInfo& v, const SmartPlan& plan, double r, const audioSetup& audio,
                                         const screens::Options& o, const screens::Outputs& files);

// Makes the files of one target with smart extend, then the MP4 copy when one is
// asked for; reports progress from 0 to 1 (1 once all of it succeeded).
core::Result<> EncodeSmart(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& v, const SmartPlan& plan,
                           const ProgressFunc& progress, const screens::Options& o, const screens::Outputs& files);

}  // namespace media
