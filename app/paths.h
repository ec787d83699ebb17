// The program's folders and its own executable.
#pragma once

#include <filesystem>
#include <string>

#include "core/result.h"

namespace app {

// Returns the program's configuration folder: the user's configuration folder joined
// with "Lumastrider". Not created here; each writer makes the subfolders it needs.
core::Result<std::filesystem::path> configDir();

// Returns the path of the running executable with symbolic links followed, worked out
// on the first call and then returned unchanged (the self-update renames the file later).
const core::Result<std::filesystem::path>& exePath();

// Returns path when it may name a file in an API request: empty, or absolute with no
// NUL byte. A relative path would resolve against the server's working folder, and the
// system would read a path with a NUL only up to it.
core::Result<std::string> requestPath(std::string path);

// Returns whether path, from a request, names an existing regular file by a whole
// path (requestPath; symbolic links followed): the only sources that reach ffmpeg.
bool requestFile(const std::string& path);

}  // namespace app
