// The program's mark on what it makes: the "Made with" comment of encoded files,
// the MP4 copy remuxed from a finished MOV, and the text chunks of PNG images.
#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "media/probe.h"
#include "screens/options.h"

namespace media {

// Returns "Made with Lumastrider <version> (<maker's web address>)".
std::string madeWithComment();

// Returns the metadata and muxer arguments every encoded file carries: the
// comment, "creation_time=now" and "+faststart".
std::vector<std::string> madeWithArgs();

// Remuxes a finished MOV into an MP4, the video copied; with TC the sound becomes
// AAC and the start timecode is set again. Reports no progress of its own.
core::Result<> copyAsMP4(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& src, const std::string& mov,
                         const std::string& mp4, const screens::Options& opt);

// Returns png with one "tEXt" chunk per (keyword, text) pair right after IHDR; an
// input that is not a PNG with a whole IHDR chunk comes back unchanged.
std::string pngText(std::string_view png, const std::vector<std::string>& pairs);

// Returns png with the "Software" and "Comment" chunks of the program.
std::string tagPNG(std::string_view png);

}  // namespace media
