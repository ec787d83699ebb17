// Encoding one target in one ffmpeg run: the picture made once at the output size
// and split into one branch per file type, each file with its codec and sound.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "media/audio.h"
#include "media/ffmpeg.h"
#include "media/probe.h"
#include "media/rate.h"
#include "screens/options.h"
#include "screens/screens.h"
#include "screens/targets.h"

namespace media {

// Stream tags that put the ProRes picture itself, not only its container, in BT.601 limited range.
inline constexpr std::string_view kProResParams =
    "setparams=range=tv:color_primaries=smpte170m:color_trc=smpte170m:colorspace=smpte170m";

// Returns the filters that end a branch of kind "h264", "hap" or "prores": the
// 4:4:4 picture of the graphs converted to what that file type stores.
std::string branchFormat(std::string_view kind);

// Returns the 24 H.264 codec arguments.
std::vector<std::string> videoCodecArgs(double r, const screens::Options& opt);

// Returns the ProRes 422 HQ codec arguments, tagged BT.601.
std::vector<std::string> proresCodecArgs();

// Returns the output half of an ffmpeg command for one file of kind "h264", "hap"
// or "prores": maps, codec, sound, timecode, length, metadata and the path. A HAP or
// ProRes file whose options set no length is also cut at sourceLength when above 0.
std::vector<std::string> outputArgs(std::string_view kind, const std::string& path, const std::string& video,
                                    const std::string& audio, double r, const std::string& filter,
                                    const screens::Options& opt, double sourceLength = 0);

// Returns the complete ffmpeg argument list of an encode.
std::vector<std::string> EncodeArgs(const VideoInfo& src, const screens::Size& out, const audioSetup& audio,
                                    const screens::Options& opt, const screens::Outputs& files);

// Makes the files of one target (Fit holds the resolved mode, never "smart"), then
// the MP4 copy when one is asked for; reports 1 once all of it succeeded.
core::Result<> Encode(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src, const screens::Size& out,
                      const ProgressFunc& progress, const screens::Options& opt, const screens::Outputs& files);

// Returns the paths of the command-line render: "<stem>_<W>x<H>" beside the source.
screens::Outputs OutputFiles(const std::string& src, const screens::Size& out, const screens::Options& opt);

}  // namespace media
