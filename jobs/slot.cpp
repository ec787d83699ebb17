/*
 * Reads and changes the job slot under the application mutex, so a poll gets a copy that later
 * changes don't touch.
 */
#include "jobs/slot.h"

#include <chrono>

#include "jobs/runner.h"

namespace jobs {

using core::json::Value;

int64_t unixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

jobState status(jobRunner& r) {
  std::lock_guard lock(r.a.mu);
  jobState copy = r.slot;
  copy.Now = unixMillis();
  return copy;
}

Value cancelJob(jobRunner& r) {
  std::lock_guard lock(r.a.mu);
  if (r.a.cancel) r.a.cancel();
  return core::json::Writer().put("ok", true).done();
}

void setRecord(jobRunner& r, int k, const std::function<void(outputState&)>& change) {
  std::lock_guard lock(r.a.mu);
  auto& outs = r.slot.Outputs;
  // An index outside the list, or no list yet, is ignored. The change runs with the mutex held, so
  // keep it short.
  if (outs && k >= 0 && k < int(outs->size())) change((*outs)[k]);
}

media::ProgressFunc progressInto(jobRunner& r, int k, double base, double scale) {
  // With base 0.5 and scale 0.5, x = 0.4 stores 0.7.
  return [&r, k, base, scale](double x) { setRecord(r, k, [&](outputState& o) { o.Progress = base + x * scale; }); };
}

}  // namespace jobs
