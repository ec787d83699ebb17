// The small still of a loaded source that the converter shows ("/api/thumb").
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace jobs {

// How long one thumbnail's ffmpeg may run before it is killed.
inline constexpr std::chrono::seconds kThumbLimit{20};

// Returns one PNG frame of the regular file at path, `at` seconds in ("0" when empty),
// at most 160 pixels high; none when the file isn't one or ffmpeg gives no frame.
std::optional<std::string> thumbPNG(const std::string& ffmpeg, const std::string& path, std::string at,
                                    std::chrono::milliseconds limit = kThumbLimit);

}  // namespace jobs
