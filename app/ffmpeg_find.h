// Finding the ffmpeg executables.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace app {

// Returns the ffmpeg beside the program: "ffmpeg/ffmpeg", then "ffmpeg", in the folder
// of the running executable; else the error "bundled ffmpeg not found".
core::Result<std::string> bundledFFmpeg();

// Returns "ffmpeg-hap" in the folder of the given ffmpeg when that file exists, else empty.
std::string hapFFmpeg(const std::string& ffmpeg);

}  // namespace app
