#include "jobs/output_run.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include "app/diag.h"
#include "core/text.h"
#include "jobs/records.h"
#include "jobs/slot.h"

namespace jobs {

std::string tookSince(std::chrono::steady_clock::time_point start) {
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return core::goDuration(std::round(secs * 10) / 10);
}

void outputRun::writing(const std::vector<std::string>& files) {
  for (const auto& f : files)
    if (!f.empty()) written_.push_back(f);
}

void outputRun::fail(const core::Error& e, const std::string& failLine) {
  std::lock_guard lock(a_.mu);
  auto& outs = slotOf(a_).Outputs;
  if (outs && k_ < int(outs->size())) {
    auto& o = (*outs)[k_];
    o.Status = "error";
    o.Error = e.message;
  }
  // A folder in a file's place was never written by this run: it stays.
  std::error_code ec;
  for (const auto& f : written_)
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(f, ec))) std::filesystem::remove(f, ec);
  app::logf(app::kErr, failLine);
}

void outputRun::done(bool took) {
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
