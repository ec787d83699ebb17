#include "jobs/slot.h"

#include <chrono>

#include "jobs/runner.h"

namespace jobs {

using core::json::Value;

int64_t unixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

jobRunner& runnerOf(app::app& a) {
  if (!a.job.state) a.job.state = std::make_shared<jobRunner>();
  return *static_cast<jobRunner*>(a.job.state.get());
}

jobState& slotOf(app::app& a) { return runnerOf(a).slot; }

jobState status(app::app& a) {
  std::lock_guard lock(a.mu);
  jobState copy = slotOf(a);
  copy.Now = unixMillis();
  return copy;
}

Value cancelJob(app::app& a) {
  std::lock_guard lock(a.mu);
  if (a.cancel) a.cancel();
  return core::json::Writer().put("ok", true).done();
}

void setRecord(app::app& a, int k, const std::function<void(outputState&)>& change) {
  std::lock_guard lock(a.mu);
  auto& outs = slotOf(a).Outputs;
  if (outs && k >= 0 && k < int(outs->size())) change((*outs)[k]);
}

media::ProgressFunc progressInto(app::app& a, int k, double base, double scale) {
  return [&a, k, base, scale](double x) { setRecord(a, k, [&](outputState& o) { o.Progress = base + x * scale; }); };
}

}  // namespace jobs
