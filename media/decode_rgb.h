// Raw RGB decoding of a source: ffmpeg writes rgb24 frames of the source's size to
// a pipe and each whole frame is handed on, one at a time, in order.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

#include "core/proc.h"
#include "core/result.h"
#include "media/probe.h"

namespace media {

// Takes the bytes of one frame; they are valid only during the call. An error
// stops the decode and is returned by decodeRGB.
using FrameFunc = std::function<core::Result<>(std::span<const uint8_t>)>;

// Largest picture a frame analysis takes: 2^26 pixels (8192 × 8192).
inline constexpr int64_t kMaxAnalysedPixels = int64_t{1} << 26;

// Returns the byte size of one rgb24 frame of v, or an error when v has no
// picture or one too large to hold in memory.
core::Result<size_t> rgbFrameBytes(const VideoInfo& v);

// Decodes v (through filter when not empty) and passes every complete frame to fn.
// Returns the error of fn, "cancelled" when stop fired, or "reading %s: %v %s"
// (name, exit, error output) when ffmpeg failed; a trailing short frame is dropped.
core::Result<> decodeRGB(std::stop_token stop, const std::string& ffmpeg, const VideoInfo& v, const std::string& filter,
                         const FrameFunc& fn);

// Returns how a process ended, as "exit status 1" or "signal: killed".
std::string exitText(const core::proc::Exit& e);

}  // namespace media
