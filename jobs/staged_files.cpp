/*
 * Keeps a list of temporary and final names: stage adds a pair, the caller writes to the temporary
 * name, and commit renames in the order of staging. Commit and discard both empty the list, so the
 * object can stage again.
 */
#include "jobs/staged_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/fs.h"

namespace jobs {

std::string stagedFiles::stage(const std::string& file) {
  if (file.empty()) return file;
  core::fs::removeDeadSiblings(file);
  std::string tmp = core::fs::tempSibling(file).string();
  staged_.emplace_back(tmp, file);
  return tmp;
}

screens::Outputs stagedFiles::stage(const screens::Outputs& o) {
  return {stage(o.H264), stage(o.MP4), stage(o.HAP), stage(o.ProRes)};
}

std::vector<std::string> stagedFiles::stage(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(stage(f));
  return out;
}

const std::string& stagedFiles::staged(const std::string& file) const {
  for (const auto& [tmp, f] : staged_)
    if (f == file) return tmp;
  return file;
}

void stagedFiles::discard() {
  std::error_code ec;
  for (const auto& [tmp, file] : staged_) std::filesystem::remove(tmp, ec);
  staged_.clear();
}

core::Result<> stagedFiles::commit() {
  for (const auto& [tmp, file] : staged_) {
    if (::rename(tmp.c_str(), file.c_str()) == 0) continue;
    // Kept before discard, whose removals may change errno. Files renamed before the failure stay
    // renamed; only the temporaries not yet renamed are deleted.
    const int err = errno;
    discard();
    return core::failf("can't save {}: {}", std::filesystem::path(file).filename().string(), std::strerror(err));
  }
  staged_.clear();
  return {};
}

}  // namespace jobs
