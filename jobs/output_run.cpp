/*
 * Closes one output as made or failed and words the time it took. done commits the files first and
 * marks the record Done only if that worked; otherwise fail records the error and discards them.
 */
#include "jobs/output_run.h"

#include <cmath>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "app/diag.h"
#include "core/fs.h"
#include "core/text.h"
#include "jobs/records.h"
#include "jobs/runner.h"

namespace jobs {

std::string tookSince(std::chrono::steady_clock::time_point start) {
  // Rounded to tenths below: 12.34 becomes 123.4, then 123, then 12.3.
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return core::goDuration(std::round(secs * 10) / 10);
}

void outputRun::fail(const core::Error& e, const std::string& failLine) {
  std::lock_guard lock(r_.a.mu);
  auto& outs = r_.slot.Outputs;
  // Without a record at this index the error goes unstored, but the files are still discarded.
  if (outs && k_ < int(outs->size())) {
    auto& o = (*outs)[k_];
    o.Status = OutputStatus::Error;
    o.Error = e.message;
  }
  files_.discard();
  app::logf(app::kErr, failLine);
}

void outputRun::done(bool took) {
  // Comes before the lock is taken, because fail takes the same lock itself.
  if (auto saved = files_.commit(); !saved) return fail(saved.error(), "✗ " + saved.error().message);
  std::lock_guard lock(r_.a.mu);
  auto& outs = r_.slot.Outputs;
  if (!outs || k_ >= int(outs->size())) return;
  auto& o = (*outs)[k_];
  o.Status = OutputStatus::Done;
  for (const auto& f : o.Files)
    app::logf(app::kOk, "✓ {} ({})", std::filesystem::path(f).filename().string(), app::humanSize(f));
  if (took) app::logf(app::kInfo, "Took {}", tookSince(start_));
}

}  // namespace jobs
