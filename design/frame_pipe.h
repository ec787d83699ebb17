// The frame pipe: raw RGB frames drawn by the program, fed to one ffmpeg at 50 fps.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/result.h"

namespace design {

inline constexpr int kDesignFPS = 50;

// Leaves the whole buffer (w × h × 3 bytes of packed RGB) holding frame index; the
// buffer keeps what the previous call left in it.
using frameFiller = std::function<void(int64_t index, std::vector<uint8_t>& frame)>;

// Runs ffmpeg reading count raw frames of w × h from its input and writing them with
// out (output arguments ending with the output path); fill draws each frame on the
// calling task. Fails with ffmpeg's trimmed error output, else its exit's text, or,
// when ffmpeg ended well, with the error of a write that failed.
core::Result<> pipeFramesTo(std::stop_token stop, const std::string& ffmpeg, int w, int h, int64_t count,
                            const frameFiller& fill, const std::vector<std::string>& out);

// Returns the output arguments of an RGB clip in MOV coded by codec (its encoder
// arguments), with no sound, the made-with comment and the creation time.
std::vector<std::string> rgbMovArgs(std::vector<std::string> codec, const std::string& path);

// rgbMovArgs with PNG-coded frames: the output arguments of a design clip.
std::vector<std::string> pngMovArgs(const std::string& path);

// pipeFramesTo with pngMovArgs.
core::Result<> pipeFrames(std::stop_token stop, const std::string& ffmpeg, int w, int h, int64_t count,
                          const std::string& path, const frameFiller& fill);

}  // namespace design
