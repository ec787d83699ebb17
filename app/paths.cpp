#include "app/paths.h"

#include <system_error>

#include "core/fs.h"

namespace app {

core::Result<std::filesystem::path> configDir() {
  auto base = core::fs::userConfigDir();
  if (base.empty()) return core::fail("user configuration folder unknown");
  return base / "Lumastrider";
}

const core::Result<std::filesystem::path>& exePath() {
  static const core::Result<std::filesystem::path> path = []() -> core::Result<std::filesystem::path> {
    std::error_code ec;
    auto p = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return core::fail(ec.message());
    return p;
  }();
  return path;
}

}  // namespace app
