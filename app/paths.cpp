/*
 * Locates the configuration folder and the running executable, and checks paths that arrive in
 * requests before they are used.
 */
#include "app/paths.h"

#include <system_error>

#include "core/fs.h"
#include "core/text.h"

namespace app {

core::Result<std::filesystem::path> configDir() {
  auto base = core::fs::userConfigDir();
  if (base.empty()) return core::fail("user configuration folder unknown");
  return base / "Lumastrider";
}

const core::Result<std::filesystem::path>& exePath() {
  // A local static is initialised once, even with concurrent first callers; a failure is kept as
  // well and not tried again.
  static const core::Result<std::filesystem::path> path = []() -> core::Result<std::filesystem::path> {
    std::error_code ec;
    auto p = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return core::fail(ec.message());
    return p;
  }();
  return path;
}

core::Result<std::string> requestPath(std::string path) {
  if (path.find('\0') != std::string::npos) return core::fail("a path can't contain a NUL byte");
  if (!path.empty() && !path.starts_with('/')) {
    // Keeps the message short: a longer path is cut to its first 80 bytes.
    std::string shown = path.size() > 80 ? path.substr(0, 80) + "…" : path;
    return core::failf("{} is not a whole path: give the path from the top folder (/)", core::goQuote(shown));
  }
  return path;
}

bool requestFile(const std::string& path) {
  // requestPath accepts an empty path, so emptiness has to be ruled out here.
  return !path.empty() && requestPath(path) && core::fs::isRegularFile(path);
}

}  // namespace app
