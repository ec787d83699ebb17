// Argument pieces that many ffmpeg commands share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace media {

// Returns the head of a command that reads raw frames of pixFmt, w × h at fps, from
// its standard input: "-hide_banner -nostdin -y -v error -f rawvideo ... -i pipe:0".
std::vector<std::string> rawFrameInput(std::string_view pixFmt, int64_t w, int64_t h, double fps);

// Returns the stream tags of BT.601 in limited range: primaries, transfer and matrix
// of SMPTE 170M, "tv" range.
std::vector<std::string> bt601Tags();

}  // namespace media
