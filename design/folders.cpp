/*
 * Turns the folder and name of a request into usable values, with a default for each that trims or
 * cleans down to nothing, and makes folders on disk.
 */
#include "design/folders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/paths.h"
#include "core/fs.h"
#include "jobs/batch_check.h"
#include "screens/safename.h"

namespace design {

std::string defaultDesignFolder() {
  std::filesystem::path docs = core::fs::userDocumentsDir();
  // Without this the result would be a relative path, resolved against the working directory.
  if (docs.empty()) return "";
  return (docs / "Lumastrider Designs").string();
}

core::Result<std::string> chosenFolder(std::string_view text) {
  std::string folder = jobs::trimPath(text);
  if (folder.empty()) return defaultDesignFolder();
  return app::requestPath(std::move(folder));
}

std::string designName(std::string_view name) {
  std::string safe = screens::safeName(name);
  return safe.empty() ? "Ribbon design" : safe;
}

core::Result<> makeFolder(const std::string& dir) {
  if (auto r = core::fs::makeDirs(dir); !r) return core::failf("can't make the folder {}: {}", dir, r.error().message);
  std::error_code ec;
  // Catches a path that exists as something other than a directory. The error-code overload yields
  // false instead of throwing when the lookup fails.
  if (!std::filesystem::is_directory(dir, ec)) {
    return core::failf("can't make the folder {}: mkdir {}: {}", dir, dir, std::strerror(ENOTDIR));
  }
  return {};
}

}  // namespace design
