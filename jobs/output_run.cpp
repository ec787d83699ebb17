#include "jobs/output_run.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/fs.h"
#include "core/text.h"
#include "jobs/records.h"
#include "jobs/slot.h"

namespace jobs {

std::string tookSince(std::chrono::steady_clock::time_point start) {
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return core::goDuration(std::round(secs * 10) / 10);
}

std::string outputRun::stage(const std::string& file) {
  if (file.empty()) return file;
  core::fs::removeDeadSiblings(file);
  std::string tmp = core::fs::tempSibling(file).string();
  staged_.emplace_back(tmp, file);
  return tmp;
}

screens::Outputs outputRun::stage(const screens::Outputs& o) {
  return {stage(o.H264), stage(o.MP4), stage(o.HAP), stage(o.ProRes)};
}

std::vector<std::string> outputRun::stage(const std::vector<std::string>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(stage(f));
  return out;
}

const std::string& outputRun::staged(const std::string& file) const {
  for (const auto& [tmp, f] : staged_)
    if (f == file) return tmp;
  return file;
}

void outputRun::removeStaged() {
  std::error_code ec;
  for (const auto& [tmp, file] : staged_) std::filesystem::remove(tmp, ec);
}

void outputRun::fail(const core::Error& e, const std::string& failLine) {
  std::lock_guard lock(a_.mu);
  auto& outs = slotOf(a_).Outputs;
  if (outs && k_ < int(outs->size())) {
    auto& o = (*outs)[k_];
    o.Status = "error";
    o.Error = e.message;
  }
  removeStaged();
  app::logf(app::kErr, failLine);
}

void outputRun::done(bool took) {
  for (const auto& [tmp, file] : staged_) {
    if (::rename(tmp.c_str(), file.c_str()) == 0) continue;
    core::Error e{
        fmt::format("can't save {}: {}", std::filesystem::path(file).filename().string(), std::strerror(errno))};
    return fail(e, "✗ " + e.message);
  }
  std::lock_guard lock(a_.mu);
  auto& outs = slotOf(a_).Outputs;
  if (!outs || k_ >= int(outs->size())) return;
  auto& o = (*outs)[k_];
  o.Status = "done";
  for (const auto& f : o.Files)
    app::logf(app::kOk, "✓ {} ({})", std::filesystem::path(f).filename().string(), app::humanSize(f));
  if (took) app::logf(app::kInfo, "Took {}", tookSince(start_));
}

}  // namespace jobs
