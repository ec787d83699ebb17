/*
 * Looks for ffmpeg near the running executable, and for its "ffmpeg-hap" neighbour, accepting only
 * regular files this process may execute.
 */
#include "app/ffmpeg_find.h"

#include <unistd.h>

#include "app/paths.h"

namespace app {

namespace stdfs = std::filesystem;

namespace {
bool executableFile(const stdfs::path& p) {
  std::error_code ec;
  return stdfs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}
}  // namespace

core::Result<std::string> bundledFFmpeg() {
  if (const auto& exe = exePath()) {
    stdfs::path dir = exe->parent_path();
    // "ffmpeg" may itself be the folder tried first; the regular-file test keeps that folder from
    // being returned as the program.
    for (const auto& p : {dir / "ffmpeg" / "ffmpeg", dir / "ffmpeg"}) {
      if (executableFile(p)) return p.string();
    }
  }
  return core::fail("bundled ffmpeg not found");
}

std::string hapFFmpeg(const std::string& ffmpeg) {
  stdfs::path p = stdfs::path(ffmpeg).parent_path() / "ffmpeg-hap";
  return executableFile(p) ? p.string() : std::string();
}

}  // namespace app
